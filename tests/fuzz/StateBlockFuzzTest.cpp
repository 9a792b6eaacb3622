// Randomised blocks from a fixed seed: mutated real states and random bytes go through the
// state reader, and a share of them through a processor's setStateInformation.
#include "ParameterTable.h"
#include "Random.h"
#include "StateBlock.h"
#include "StateTestSupport.h"
#include "ProcessorInternals.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Every case goes through the reader; only the first processorCaseCount also go through the
// processor.
constexpr int caseCount = 4000;
constexpr int processorCaseCount = 300;

// Fragments spliced in by the insertion mutation: markup pieces, entities, numeric edge texts, raw
// bytes and a NUL.
const std::string tokens[] = {
    "<", ">", "/>", "</", "</VELMORAN>", "<VELMORAN>", "<PARAM id=\"bpm\" value=\"", "<PARAM/>", "\"", "'", "=",
    " ", "\n", "&", "&#", "&#x110000;", "&#xD800;", "&#0;", "&amp;", "&lt;", "&foo;", "<!--", "-->",
    "<![CDATA[", "]]>", "<!DOCTYPE x [<!ENTITY a \"&a;&a;\">]>", "<?xml version=\"1.0\"?>", "<?", "?>",
    "nan", "inf", "-inf", "1e999", "-1e38", "1e-45", "0x1p3", "+1", "1,5", "\xc3", "\xff", "\xed\xa0\x80",
    "\xc3\xa5", std::string(1, '\0'), "<a><a><a><a><a><a><a><a><a>", "VELMORAN", "PARAM", "id=\"bpm\"",
    "index=\"", "uiScale=\"", "name=\"",
};

// Fixed value texts, among them empty, non-numeric, overflowing and partial numbers.
const char* const valueTexts[] = { "0",    "1",   "-1",     "126",  "179.99", "1e9", "-1e9", "0.5",   "",
                                   "abc",  "nan", "inf",    "1e39", "3.4e38", "7.",  ".5",   " 12 ", "1e-320",
                                   "2.5e", "--1", "0x10",   "1 2",  "99999999999999999999999" };

// A fixed seed makes every run draw the same cases, so a failing case index can be reproduced.
struct Rng
{
    uint32_t state;
    uint32_t next() { return xorshift32(state); }
    // below(0) returns 0 rather than dividing by zero.
    size_t below(size_t n) { return n == 0 ? 0 : next() % n; }
};

std::string randomNumberText(Rng& rng)
{
    // Half the time one of the fixed texts is drawn, otherwise a random number.
    if (rng.below(2) == 0)
        return valueTexts[rng.below(std::size(valueTexts))];
    // The magnitude is 10^-4 to 10^7, times a value in [-1, 1); 0x8000 gives exactly 0.
    const double magnitude = std::pow(10.0, (double) rng.below(12) - 4.0);
    return std::to_string(((double) (rng.next() & 0xFFFF) / 32768.0 - 1.0) * magnitude);
}

void mutateText(std::string& text, Rng& rng)
{
    // at can equal the size, so insertions may append.
    const size_t at = rng.below(text.size() + 1);
    // Cases 0 to 4 each get a tenth of the draws, and the value rewrite gets the other half.
    switch (rng.below(10))
    {
        case 0:
            if (!text.empty())
                text[rng.below(text.size())] = (char) rng.next();
            break;
        case 1: text.insert(at, tokens[rng.below(std::size(tokens))]); break;
        // erase clamps its count at the end of the text.
        case 2: text.erase(at, rng.below(24)); break;
        // Copies a random slice of the text back into itself.
        case 3: text.insert(at, text.substr(rng.below(text.size() + 1), rng.below(80))); break;
        case 4: text.resize(at); break;
        default:
        {
            // Replace the contents of one value attribute (half of all mutations).
            const size_t from = text.find("value=\"", rng.below(text.size() + 1));
            // A text without a value attribute after the search start is left as it is.
            if (from == std::string::npos)
                break;
            const size_t start = from + 7;
            const size_t close = text.find('"', start);
            // With no closing quote the number is inserted and nothing is removed.
            text.replace(start, close == std::string::npos ? 0 : close - start, randomNumberText(rng));
            break;
        }
    }
}

juce::MemoryBlock makeCase(const std::vector<std::string>& bases, Rng& rng)
{
    // Kind 0 gives random bytes, kind 1 a damaged header, and the other eight tenths a mutated
    // text in a well-formed block.
    const size_t kind = rng.below(10);
    if (kind == 0)
    {
        // Random bytes, sometimes behind the right magic.
        std::string bytes(rng.below(96), '\0');
        for (auto& b : bytes)
            b = (char) rng.next();
        // The magic is written only when there are at least four bytes to overwrite.
        if (rng.below(2) == 0 && bytes.size() >= 4)
            bytes.replace(0, 4, "VC2!");
        return juce::MemoryBlock(bytes.data(), bytes.size());
    }

    std::string text = bases[rng.below(bases.size())];
    const size_t mutations = 1 + rng.below(4);
    for (size_t i = 0; i < mutations; ++i)
        mutateText(text, rng);

    if (kind == 1)
    {
        // A consistent text behind a damaged header or length field.
        auto block = blockFromText(text, rng.below(2) == 0 ? (std::int64_t) rng.next() : (std::int64_t) text.size() + 1);
        if (rng.below(2) == 0)
            static_cast<char*>(block.getData())[rng.below(8)] ^= (char) (1 + rng.below(255));
        return block;
    }
    return blockFromText(text);
}

void expectSane(const StoredState& state)
{
    if (state.uiScale)
    {
        EXPECT_TRUE(std::isfinite(*state.uiScale));
    }
    // Only entries of the instrument's own parameters count, and a state holds at least one.
    EXPECT_FALSE(state.values.empty());
    for (const auto& [id, value] : state.values)
    {
        EXPECT_TRUE(std::isfinite(value)) << id;
        // Every value read must belong to a known parameter row.
        EXPECT_NE(findParameterRow(id.toStdString()), nullptr) << id;
    }
}

bool sameState(const StoredState& a, const StoredState& b)
{
    return a.name == b.name && a.index == b.index && a.uiScale == b.uiScale && a.values == b.values;
}
} // namespace

TEST(StateBlockFuzz, RandomAndMutatedBlocksAreReadOrRefusedSafely)
{
    VelmoranProcessor proc;
    // The name holds quote marks, an ampersand and non-ASCII bytes, so the stored text needs
    // escaping.
    internals(proc).presetName = juce::String::fromUTF8("R\xc3\xb6k & \"sp\xc3\xa5r\"");
    internals(proc).presetIndex = 321;
    proc.setEditorScale(0.7f);
    juce::MemoryBlock real;
    proc.getStateInformation(real);

    // This base carries out-of-range and duplicate values for every parameter plus an unknown id.
    std::string rich = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VELMORAN name='x' index=\"12\" uiScale=\"0.9\">\n";
    for (auto* p : proc.getParameters())
    {
        const auto id = ProcessorStateSnapshot::paramId(*p).toStdString();
        rich += "  <PARAM id=\"" + id + "\" value=\"1000\"/>\n  <PARAM id=\"" + id + "\" value=\"-5\"/>\n";
    }
    rich += "  <PARAM id=\"unknown\" value=\"1\"/>\n</VELMORAN>\n";
    // One entry of ours among others: damage to it leaves a block the instrument does not know.
    const std::string foreign = "<VELMORAN name=\"f\"><PARAM id=\"unknown\" value=\"1\"/><PARAM id=\"bpm\" "
                                "value=\"90\"/><PARAM id=\"BPM\" value=\"2\"/></VELMORAN>";
    const std::vector<std::string> bases = { textOfBlock(real), rich, foreign };

    Rng rng{ 0x51A7E5u };
    int accepted = 0;
    for (int i = 0; i < caseCount; ++i)
    {
        const auto block = makeCase(bases, rng);
        // Parsing twice checks that the reader gives the same answer for the same bytes.
        const auto state = parseStateBlock(block.getData(), (int) block.getSize());
        const auto again = parseStateBlock(block.getData(), (int) block.getSize());
        ASSERT_EQ(state.has_value(), again.has_value()) << "case " << i;
        if (state)
        {
            ++accepted;
            expectSane(*state);
            EXPECT_TRUE(sameState(*state, *again)) << "case " << i;
        }

        if (i >= processorCaseCount)
            continue;

        // Change count and snapshot taken before loading show whether a refused block touched the
        // processor.
        const unsigned changesBefore = internals(proc).patchParameters.changeCount();
        const ProcessorStateSnapshot before(proc);
        proc.setStateInformation(block.getData(), (int) block.getSize());
        const ProcessorStateSnapshot after(proc);
        if (!state)
        {
            // A refused block must leave the processor state and its change count as they were.
            EXPECT_TRUE(after == before) << "case " << i;
            EXPECT_EQ(internals(proc).patchParameters.changeCount(), changesBefore) << "case " << i;
            continue;
        }
        // An accepted block counts as exactly one load, and index and uiScale must come out in
        // range.
        EXPECT_EQ(after.loadCount, before.loadCount + 1) << "case " << i;
        EXPECT_TRUE(after.index >= 0 && after.index <= 999) << "case " << i;
        EXPECT_TRUE(after.uiScale == 0.0f || (after.uiScale >= 0.55f && after.uiScale <= 1.0f)) << "case " << i;
        if (state->name)
        {
            EXPECT_EQ(after.name, *state->name) << "case " << i;
        }
        for (auto* p : proc.getParameters())
        {
            auto& ranged = dynamic_cast<juce::RangedAudioParameter&>(*p);
            const auto& range = ranged.getNormalisableRange();
            const float v = proc.parameterTree().getRawParameterValue(ranged.paramID)->load();
            // Each parameter must sit inside its range and on a legal step after loading.
            EXPECT_TRUE(v >= range.start && v <= range.end && range.snapToLegalValue(v) == v)
                << ranged.paramID << " = " << v << " in case " << i;
        }
    }

    // Both paths carry real weight: the mutations keep many blocks readable.
    EXPECT_GT(accepted, caseCount / 10);
    // With 4000 cases, the count of accepted blocks must lie between 400 and 3200.
    EXPECT_LT(accepted, caseCount * 4 / 5);
}
