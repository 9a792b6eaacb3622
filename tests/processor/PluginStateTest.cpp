/*
 * Checks how the processor writes its state into a host block and reads it back. The block is an
 * 8-byte header (the magic "VC2!" and a little-endian text length), then XML text with a VELMORAN
 * root carrying name, index and uiScale and one PARAM per parameter, then a closing zero byte.
 * Writing tests take the block apart with xmlOfBlock. Restore tests build blocks from text with
 * velmoran and param, feed them to parseStateBlock or setStateInformation, and compare
 * ProcessorStateSnapshot values. KindsProcessor and ChangeCounter test restoreParameterValues on
 * one parameter of each kind and on the host notifications it sends.
 */
#include "AllocationCounter.h"
#include "PluginState.h"
#include "Random.h"
#include "BareProcessor.h"
#include "NamedSound.h"
#include "StateTestSupport.h"
#include "ProcessorInternals.h"
#include "ProcessorTestSupport.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace
{
const char* const swedishName = "\xc3\x85ska \xc3\xb6ver \xc3\xa4ngen"; // "Åska över ängen"

// Skips the 8-byte header and the trailing zero byte, so the parser sees only the XML text: a
// 100-byte block yields 91 bytes of text.
std::unique_ptr<juce::XmlElement> xmlOfBlock(const juce::MemoryBlock& block)
{
    return juce::parseXML(juce::String::fromUTF8(static_cast<const char*>(block.getData()) + 8,
                                                 (int) block.getSize() - 9));
}

// Returns the block the processor writes, so a test can parse it or compare it byte for byte.
juce::MemoryBlock stateOf(VelmoranProcessor& proc)
{
    juce::MemoryBlock block;
    proc.getStateInformation(block);
    return block;
}

// Reads the plain (denormalised) value the tree holds for the ID, which is what the state entries
// store.
float raw(juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    return parameters.getRawParameterValue(id)->load();
}

// Wraps attribute text and child text in the declaration and a VELMORAN root. Nothing is escaped,
// so a test can put malformed text inside on purpose.
std::string velmoran(const std::string& attributes, const std::string& children = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VELMORAN " + attributes + ">" + children + "</VELMORAN>";
}

// Builds one PARAM entry with the value text as given, unchecked, so a test can store text that is
// not a number.
std::string param(const std::string& id, const std::string& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

std::string repeated(const std::string& s, int n)
{
    // n copies of s back to back. It is used to build nesting and element counts at and past the
    // parser's limits.
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A processor with one parameter of every kind, to check restores beyond the tempo.
struct KindsProcessor : BareProcessor
{
    // The tree uses the VELMORAN type like the instrument, so restoreParameterValues can work on
    // it unchanged.
    juce::AudioProcessorValueTreeState parameters;

    KindsProcessor() : parameters(*this, nullptr, "VELMORAN", layout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        // A linear float with no step; its restored normalised value is compared only to within a
        // tolerance.
        l.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{ "level", 1 }, "level",
                                                          juce::NormalisableRange<float>(0.0f, 1.5f), 0.8f));
        // A skewed float with interval 0, so values are not snapped, only clamped to 20-20000.
        l.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{ "cutoff", 1 }, "cutoff",
                                                          juce::NormalisableRange<float>(20.0f, 20000.0f, 0.0f, 0.3f),
                                                          2000.0f));
        // A float stepped at 0.1, so a restored 126.04 snaps to 126.0.
        l.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{ "bpm", 1 }, "bpm",
                                                          juce::NormalisableRange<float>(60.0f, 180.0f, 0.1f), 126.0f));
        // An int, a four-way choice and an on/off switch round out the kinds; their ranges step by
        // whole units.
        l.add(std::make_unique<juce::AudioParameterInt>(juce::ParameterID{ "steps", 1 }, "steps", 1, 16, 8));
        l.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID{ "shape", 1 }, "shape",
                                                           juce::StringArray{ "a", "b", "c", "d" }, 0));
        l.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID{ "on", 1 }, "on", false));
        return l;
    }

};

struct ChangeCounter : juce::AudioProcessorListener
{
    // Counts each parameter change the processor reports to its listeners, which is what a host
    // hears during a restore.
    int changes = 0;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
};
} // namespace

// ---- Writing ----

TEST(PluginStateWrite, BlockHasTheBinaryXmlLayoutAndEveryParameter)
{
    VelmoranProcessor proc;
    // The block starts with 14 bytes in it. The checks below only pass if the state replaces them
    // rather than landing after them.
    juce::MemoryBlock block("leftover bytes", 14);
    proc.getStateInformation(block);

    const auto* b = static_cast<const unsigned char*>(block.getData());
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(std::memcmp(b, "VC2!", 4), 0);
    // The cast of b[7] before the 24-bit shift keeps a top byte of 0x80 or more from overflowing
    // the promoted int.
    const std::uint32_t length = b[4] | (b[5] << 8) | (b[6] << 16) | ((std::uint32_t) b[7] << 24);
    // The length field counts only the text, leaving out the 8 header bytes and the closing zero.
    EXPECT_EQ(length, block.getSize() - 9);
    EXPECT_EQ(b[block.getSize() - 1], 0);

    const auto text = textOfBlock(block);
    // Starting with the declaration, one space and the root means the text is written on one line,
    // which the next check confirms.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VELMORAN ", 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);

    const auto xml = xmlOfBlock(block);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("VELMORAN"));
    // The first three attributes are name, index and uiScale, in that order. A fresh processor
    // writes index 0 and scale 0.
    ASSERT_GE(xml->getNumAttributes(), 3);
    EXPECT_EQ(xml->getAttributeName(0), "name");
    EXPECT_EQ(xml->getAttributeName(1), "index");
    EXPECT_EQ(xml->getAttributeName(2), "uiScale");
    EXPECT_EQ(xml->getStringAttribute("index"), "0");
    EXPECT_EQ(xml->getDoubleAttribute("uiScale", -1.0), 0.0);

    std::set<juce::String> ids;
    // Each child must be a PARAM with an ID the tree knows, seen only once, whose value equals the
    // live raw value.
    for (auto* child : xml->getChildIterator())
    {
        ASSERT_TRUE(child->hasTagName("PARAM"));
        const auto id = child->getStringAttribute("id");
        EXPECT_TRUE(ids.insert(id).second) << id;
        ASSERT_NE(proc.parameterTree().getParameter(id), nullptr) << id;
        EXPECT_EQ((float) child->getDoubleAttribute("value"), raw(proc.parameterTree(), id)) << id;
    }
    // Unique IDs plus a count equal to the parameter count mean every parameter is written exactly
    // once.
    EXPECT_EQ(ids.size(), (size_t) proc.getParameters().size());
}

TEST(PluginStateWrite, RootCarriesLoadedSoundAndScale)
{
    VelmoranProcessor proc;
    internals(proc).presetName = juce::String::fromUTF8(swedishName);
    internals(proc).presetIndex = 42;
    proc.setEditorScale(0.8f);

    const auto block = stateOf(proc);
    const auto xml = xmlOfBlock(block);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("name"), juce::String::fromUTF8(swedishName));
    EXPECT_EQ(xml->getStringAttribute("index"), "42");
    // The expected text is the double form of 0.8f, not "0.8", because the scale is stored as a
    // float and widened.
    EXPECT_EQ(xml->getStringAttribute("uiScale"), juce::var((double) 0.8f).toString());
    EXPECT_EQ(xml->getNumChildElements(), proc.getParameters().size());
    // JUCE escapes every non-ASCII character, so the XML text is plain ASCII.
    for (const char c : textOfBlock(block))
        EXPECT_LT((unsigned char) c, 0x80);
}

// A value set as a host would set it appears in the very next state. Index and scale go only into
// the block, never onto the tree's state.
TEST(PluginStateWrite, ParameterChangeShowsAtOnceWithoutTouchingTheLiveTree)
{
    VelmoranProcessor proc;
    setAsHost(proc, "bpm", 97.3f);
    const auto xml = xmlOfBlock(stateOf(proc));
    ASSERT_NE(xml, nullptr);
    const auto* entry = xml->getChildByAttribute("id", "bpm");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ((float) entry->getDoubleAttribute("value"), raw(proc.parameterTree(), "bpm"));
    EXPECT_NEAR(entry->getDoubleAttribute("value"), 97.3, 1e-4);
    EXPECT_FALSE(proc.parameterTree().state.hasProperty("index"));
    EXPECT_FALSE(proc.parameterTree().state.hasProperty("uiScale"));
}

// ---- Reading back ----

TEST(PluginStateRestore, RoundTripIntoFreshProcessorIsExact)
{
    VelmoranProcessor saved;
    setAsHost(saved, "bpm", 143.7f);
    internals(saved).presetName = juce::String::fromUTF8(swedishName);
    internals(saved).presetIndex = 42;
    saved.setEditorScale(0.8f);
    const auto block = stateOf(saved);

    VelmoranProcessor restored;
    const int loadsBefore = restored.loadCount();
    restored.setStateInformation(block.getData(), (int) block.getSize());

    // The restored processor must match the saved one in every field except its load count, which
    // the one restore raises by one.
    ProcessorStateSnapshot expected(saved);
    expected.loadCount = loadsBefore + 1;
    EXPECT_TRUE(ProcessorStateSnapshot(restored) == expected);
    EXPECT_EQ(restored.currentPresetName(), juce::String::fromUTF8(swedishName));
    EXPECT_EQ(restored.currentPresetIndex(), 42);
    EXPECT_EQ(restored.editorScale(), 0.8f);
    EXPECT_EQ(restored.parameterTree().state.getProperty("name").toString(), restored.currentPresetName());
    // Saving the restored processor gives the same bytes, so nothing is lost or reordered in the
    // round trip.
    EXPECT_TRUE(stateOf(restored) == block);
}

TEST(PluginStateRestore, RefusedBlocksLeaveEverythingAsItWas)
{
    // A valid state. Each damaged copy below differs from it in one way.
    const auto good = velmoran("name=\"x\" index=\"3\" uiScale=\"0.7\"", param("bpm", "77"));
    const auto goodBlock = blockFromText(good);
    // Half the bytes leave the length field larger than the text that follows.
    juce::MemoryBlock truncated(goodBlock.getData(), goodBlock.getSize() / 2);
    juce::MemoryBlock wrongMagic(goodBlock);
    // Changes one byte of the 4-byte magic at the front of the block.
    static_cast<char*>(wrongMagic.getData())[2] = '1';
    std::string withNul = good;
    // Replaces the first "7" of the bpm value with a zero byte inside the text.
    withNul[good.find("77")] = '\0';
    std::string padded = good;
    // Inserts maxBytes spaces before the closing tag, so the text alone goes past the size limit.
    padded.insert(padded.size() - std::string("</VELMORAN>").size(), (size_t) stateblock::maxBytes, ' ');

    // One case per way a block is refused. Each must give no parse result, and applying it must
    // leave the processor unchanged. "nested too deep" and "too many elements" are one step past
    // the forms accepted at the end of the test: 7 nested levels and maxElements - 1 entries.
    const struct
    {
        const char* what;
        juce::MemoryBlock block;
    } cases[] = {
        { "empty", {} },
        { "header only", juce::MemoryBlock(goodBlock.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "length zero", blockFromText(good, 0) },
        { "truncated", truncated },
        { "huge length field", blockFromText(good, 0xFFFFFFFFu) },
        { "over the size limit", blockFromText(padded) },
        { "other root", blockFromText("<OTHER name=\"x\"><PARAM id=\"bpm\" value=\"77\"/></OTHER>") },
        { "not XML", blockFromText("bpm=77") },
        { "unclosed root", blockFromText("<VELMORAN name=\"x\">" + param("bpm", "77")) },
        { "mismatched closing tag", blockFromText("<VELMORAN>" + param("bpm", "77") + "</VELMORANX>") },
        { "second root", blockFromText(good + "<VELMORAN/>") },
        { "text content", blockFromText(velmoran("name=\"x\"", "77" + param("bpm", "77"))) },
        { "comment", blockFromText(velmoran("name=\"x\"", "<!-- c -->" + param("bpm", "77"))) },
        { "CDATA", blockFromText(velmoran("name=\"x\"", "<![CDATA[x]]>" + param("bpm", "77"))) },
        { "entity definitions", blockFromText("<!DOCTYPE VELMORAN [<!ENTITY a \"&a;&a;\">]><VELMORAN name=\"&a;\">"
                                              + param("bpm", "77") + "</VELMORAN>") },
        { "unknown entity", blockFromText(velmoran("name=\"&nbsp;\"", param("bpm", "77"))) },
        { "reference to code point 0", blockFromText(velmoran("name=\"&#0;\"", param("bpm", "77"))) },
        { "reference to a surrogate", blockFromText(velmoran("name=\"&#xD800;\"", param("bpm", "77"))) },
        { "raw < in a value", blockFromText(velmoran("name=\"a<b\"", param("bpm", "77"))) },
        { "unquoted attribute", blockFromText(velmoran("name=x", param("bpm", "77"))) },
        { "invalid UTF-8", blockFromText(velmoran("name=\"\xc3(\"", param("bpm", "77"))) },
        { "invalid UTF-8 in the declaration",
          blockFromText("<?xml version=\"1.0\" \xff\xff?><VELMORAN name=\"x\">" + param("bpm", "77") + "</VELMORAN>") },
        { "overlong UTF-8", blockFromText(velmoran("name=\"\xc0\xaf\"", param("bpm", "77"))) },
        { "zero byte inside", blockFromText(withNul) },
        { "nested too deep", blockFromText(velmoran("name=\"x\"", repeated("<a>", 8) + repeated("</a>", 8))) },
        { "nested very deep", blockFromText(velmoran("name=\"x\"", repeated("<a>", 200000))) },
        { "too many elements", blockFromText(velmoran("name=\"x\"", repeated(param("bpm", "77"), stateblock::maxElements))) },
        { "no PARAM", blockFromText(velmoran("name=\"x\" index=\"3\" uiScale=\"0.7\"")) },
        { "empty root", blockFromText("<VELMORAN/>") },
        { "no readable PARAM",
          blockFromText(velmoran("name=\"x\" index=\"3\"", param("bpm", "nan") + "<PARAM value=\"77\"/><OTHER id=\"bpm\" value=\"77\"/>")) },
        { "only IDs the instrument lacks",
          blockFromText(velmoran("name=\"x\" index=\"3\"", param("unknown", "77") + param("BPM", "77") + param("bpm ", "77"))) },
        { "readable entries only of IDs the instrument lacks",
          blockFromText(velmoran("name=\"x\"", param("bpm", "nan") + param("unknown", "77"))) },
    };

    // The processor gets a name, index, scale and bpm that differ from the defaults, so a partly
    // applied block would show in the snapshot.
    VelmoranProcessor proc;
    internals(proc).presetName = "kept";
    internals(proc).presetIndex = 5;
    proc.setEditorScale(0.9f);
    setAsHost(proc, "bpm", 111.1f);
    const ProcessorStateSnapshot before(proc);

    for (const auto& c : cases)
    {
        // Both paths are checked: the parser gives an empty optional, and setStateInformation with
        // the same bytes changes nothing, not even the load count.
        EXPECT_FALSE(parseStateBlock(c.block.getData(), (int) c.block.getSize()).has_value()) << c.what;
        proc.setStateInformation(c.block.getData(), (int) c.block.getSize());
        EXPECT_TRUE(ProcessorStateSnapshot(proc) == before) << c.what;
    }

    // The same forms within the limits are states.
    for (const auto& text : { good, velmoran("name=\"x\"", param("bpm", "77") + repeated("<a>", 7) + repeated("</a>", 7)),
                              velmoran("name=\"x\"", repeated(param("bpm", "77"), stateblock::maxElements - 1)) })
        EXPECT_TRUE(parseStateBlock(blockFromText(text).getData(), (int) blockFromText(text).getSize()).has_value());
}

TEST(PluginStateRestore, OversizedBlocksAreRefusedBeforeAnyDecoding)
{
    // A valid block copied to the front of a buffer one byte over maxBytes. Only its size is
    // wrong.
    std::vector<char> big((size_t) stateblock::maxBytes + 1, ' ');
    const auto good = blockFromText(velmoran("name=\"x\""));
    std::memcpy(big.data(), good.getData(), good.getSize());
    const auto hugeLength = blockFromText(velmoran("name=\"x\""), 0x7FFFFFFF);

    // No allocation may happen in any of the four calls. Size, null and negative-length checks
    // therefore come before any copying or decoding.
    alloccount::Scope scope;
    EXPECT_FALSE(parseStateBlock(big.data(), (int) big.size()).has_value());
    EXPECT_FALSE(parseStateBlock(hugeLength.getData(), (int) hugeLength.getSize()).has_value());
    // A null pointer with a positive size, then a valid pointer with a negative size.
    EXPECT_FALSE(parseStateBlock(nullptr, 100).has_value());
    EXPECT_FALSE(parseStateBlock(good.getData(), -1).has_value());
    EXPECT_EQ(scope.allocations(), 0u);
}

TEST(PluginStateRestore, ParserReadsEntriesOfAState)
{
    using Values = std::map<juce::String, float>;
    const float largest = std::numeric_limits<float>::max();
    // Each case gives the text and the parsed fields it must yield. An empty optional means the
    // attribute is missing or unreadable, and the map holds only entries that were read.
    const struct
    {
        const char* what;
        std::string text;
        std::optional<juce::String> name;
        std::optional<int> index;
        std::optional<double> uiScale;
        Values values;
    } cases[] = {
        { "plain state", velmoran("name=\"A &amp; B\" index=\"3\" uiScale=\"0.7\"", param("res", "0.5") + param("aFine", "-2e2")),
          juce::String("A & B"), 3, 0.7, Values{ { "res", 0.5f }, { "aFine", -200.0f } } },
        { "no attributes", velmoran("", param("res", "1")), std::nullopt, std::nullopt, std::nullopt, Values{ { "res", 1.0f } } },
        { "first entry of an ID decides",
          velmoran("", param("res", "1") + param("res", "2") + param("drive", "x") + param("drive", "3")),
          std::nullopt, std::nullopt, std::nullopt, Values{ { "res", 1.0f } } },
        { "IDs the instrument lacks are skipped",
          velmoran("", param("unknown", "1") + param("Res", "2") + param("res", "0.5")),
          std::nullopt, std::nullopt, std::nullopt, Values{ { "res", 0.5f } } },
        { "values that are not finite numbers are skipped",
          velmoran("", param("sub", "") + param("noise", "abc") + param("cutoff", "1.5x") + param("res", "nan")
                           + param("drive", "inf") + param("keytrack", "-inf") + param("fenvAmt", "1e999")
                           + param("warmth", "0x10") + param("magi", "1,5") + param("glide", " 2.5 ")
                           + param("level", "1e39") + param("dist", "-1e39")),
          std::nullopt, std::nullopt, std::nullopt, Values{ { "glide", 2.5f }, { "level", largest }, { "dist", -largest } } },
        { "entries without ID or value, and other elements",
          velmoran("", "<PARAM value=\"1\"/><PARAM id=\"res\"/><OTHER id=\"drive\" value=\"1\"/><PARAM id=\"bpm\" value=\"4\"><x/></PARAM>"),
          std::nullopt, std::nullopt, std::nullopt, Values{ { "bpm", 4.0f } } },
        { "index must be a whole number", velmoran("index=\"4.5\" uiScale=\"nan\"", param("res", "1")), std::nullopt,
          std::nullopt, std::nullopt, Values{ { "res", 1.0f } } },
        { "index beyond int", velmoran("index=\"-1e12\" uiScale=\"-3\"", param("res", "1")), std::nullopt,
          std::numeric_limits<int>::min(), -3.0, Values{ { "res", 1.0f } } },
        { "written by hand: single quotes, line breaks, raw UTF-8, references",
          "\n<?xml version='1.0'?>\r\n<VELMORAN\n\tname='\xc3\x85ska &#246;ver &#xE4;ngen'  index = '7' >\n  <PARAM id='res' value='1'/>\n</VELMORAN>\n",
          juce::String::fromUTF8(swedishName), 7, std::nullopt, Values{ { "res", 1.0f } } },
    };

    for (const auto& c : cases)
    {
        const auto block = blockFromText(c.text);
        // Each text goes through blockFromText, so only the XML differs between cases.
        const auto state = parseStateBlock(block.getData(), (int) block.getSize());
        ASSERT_TRUE(state.has_value()) << c.what;
        EXPECT_EQ(state->name, c.name) << c.what;
        EXPECT_EQ(state->index, c.index) << c.what;
        EXPECT_EQ(state->uiScale, c.uiScale) << c.what;
        EXPECT_EQ(state->values, c.values) << c.what;
    }
}

TEST(PluginStateRestore, StateEntriesReachTheProcessorWithinTheirRanges)
{
    const struct
    {
        const char* attributes;
        int index;
        // Each case gives what the processor holds after the restore. index is clamped to 0-999.
        // In these cases the scale goes from 7 to 1, 0.3 to 0.55, and -1 or 0 to 0, while 0.75 is
        // kept.
        float uiScale;
    } cases[] = {
        { "index=\"-5\" uiScale=\"7\"", 0, 1.0f },
        { "index=\"5000\" uiScale=\"0.3\"", 999, 0.55f },
        { "index=\"17\" uiScale=\"-1\"", 17, 0.0f },
        { "index=\"18\" uiScale=\"0\"", 18, 0.0f },
        { "index=\"19\" uiScale=\"0.75\"", 19, 0.75f },
    };
    // One processor serves all cases. Every block sets both fields, so each result does not depend
    // on the case before it.
    VelmoranProcessor proc;
    for (const auto& c : cases)
    {
        const auto block = blockFromText(velmoran(c.attributes, param("bpm", "1000")));
        proc.setStateInformation(block.getData(), (int) block.getSize());
        EXPECT_EQ(proc.currentPresetIndex(), c.index) << c.attributes;
        EXPECT_EQ(proc.editorScale(), c.uiScale) << c.attributes;
        // A stored bpm of 1000 is clamped to the parameter's maximum of 180.
        EXPECT_EQ(raw(proc.parameterTree(), "bpm"), 180.0f) << c.attributes;
    }
}

TEST(PluginStateRestore, MissingEntriesKeepTheirValuesAndTheStateStillCounts)
{
    VelmoranProcessor proc;
    internals(proc).presetName = "kept";
    internals(proc).presetIndex = 5;
    proc.setEditorScale(0.9f);
    setAsHost(proc, "bpm", 111.1f);
    const float bpm = raw(proc.parameterTree(), "bpm");
    const int loads = proc.loadCount();

    const float cutoff = raw(proc.parameterTree(), "cutoff");
    // A value text that is not a number, however close, counts as missing; one readable entry
    // of ours is enough for a state.
    const auto block = blockFromText(velmoran("uiScale=\"x\"", param("bpm", "fast") + param("cutoff", "0.064\x0f" "99")
                                                                   + param("unknown", "3") + param("res", "0.5")));
    // bpm and cutoff are unreadable, unknown is not ours, and uiScale is not a number. Only res is
    // applied.
    proc.setStateInformation(block.getData(), (int) block.getSize());

    EXPECT_EQ(raw(proc.parameterTree(), "bpm"), bpm);
    EXPECT_EQ(raw(proc.parameterTree(), "cutoff"), cutoff);
    EXPECT_EQ(raw(proc.parameterTree(), "res"), 0.5f);
    // With no name, index or readable scale in the block, all three keep their earlier values, and
    // so does the tree's name property.
    EXPECT_EQ(proc.currentPresetName(), "kept");
    EXPECT_EQ(proc.currentPresetIndex(), 5);
    EXPECT_EQ(proc.editorScale(), 0.9f);
    EXPECT_EQ(proc.parameterTree().state.getProperty("name").toString(), "kept");
    // The block still counts as a load because one entry was applied.
    EXPECT_EQ(proc.loadCount(), loads + 1);
}

// Saved states carry only the name, so the kind is read from it as the header always did.
TEST(PluginStateRestore, TheSoundsKindFollowsFromTheRestoredName)
{
    // In these examples a plain or empty name is a factory sound. A trailing asterisk marks a
    // varied one, unless the name begins like the random sounds, which stay random with or without
    // the asterisk.
    EXPECT_EQ(soundKindOfName(juce::String::fromUTF8("Mörk Källa")), SoundKind::factory);
    EXPECT_EQ(soundKindOfName(""), SoundKind::factory);
    EXPECT_EQ(soundKindOfName("Sotig Container*"), SoundKind::varied);
    EXPECT_EQ(soundKindOfName("Slumpat BAS"), SoundKind::random);
    EXPECT_EQ(soundKindOfName("Slumpat BAS*"), SoundKind::random);

    VelmoranProcessor proc;
    restoreSoundNamed(proc, "Sotig Container*");
    EXPECT_EQ(proc.currentSoundKind(), SoundKind::varied);
    // A block with no name keeps both the current name and the kind derived from it.
    const auto block = blockFromText(velmoran("index=\"3\"", param("bpm", "100")));
    proc.setStateInformation(block.getData(), (int) block.getSize());
    EXPECT_EQ(proc.currentSoundKind(), SoundKind::varied) << "a state without a name keeps the kind";
    EXPECT_EQ(proc.currentPresetName(), "Sotig Container*");
}

TEST(PluginStateRestore, ValuesAreClampedAndSnappedByEachParameterKind)
{
    const struct
    {
        const char* id;
        float stored;
        float expected;
    } cases[] = {
        { "level", 9.0f, 1.5f },     { "level", -1.0f, 0.0f },     { "cutoff", 5.0f, 20.0f },
        { "bpm", 126.04f, 126.0f },  { "steps", 40.0f, 16.0f },    { "steps", 3.4f, 3.0f },
        { "shape", 2.6f, 3.0f },     { "shape", -7.0f, 0.0f },     { "on", 0.7f, 1.0f },
        { "bpm", std::numeric_limits<float>::max(), 180.0f },      { "bpm", -std::numeric_limits<float>::max(), 60.0f },
    };
    for (const auto& c : cases)
    {
        // A new processor per case, so each restore starts from the defaults.
        KindsProcessor proc;
        const float levelBefore = raw(proc.parameters, "level");
        // "nothing" is not in the tree, so the restore must skip it without touching any other
        // parameter.
        restoreParameterValues(proc.parameters, { { c.id, c.stored }, { "nothing", 1.0f } });
        EXPECT_EQ(raw(proc.parameters, c.id), c.expected) << c.id << " " << c.stored;
        // Except when level itself is the case, it must keep its default, so a restore changes
        // only the IDs it names.
        if (std::strcmp(c.id, "level") != 0)
        {
            EXPECT_EQ(raw(proc.parameters, "level"), levelBefore) << c.id;
        }
    }
}

// Whatever the host left in a parameter, a restore leaves exactly the stored value: its raw value
// reads back as that value and its normalised value is that value's normalised form (an on/off
// switch the host left at 0.72, which reads as on, comes back as 1 when the state says on).
TEST(PluginStateRestore, EveryReachableValueComesBackExactly)
{
    KindsProcessor source, target;
    // A fixed seed makes all 2000 rounds repeat the same values on every run.
    uint32_t seed = 0x5EEDu;
    for (int round = 0; round < 2000; ++round)
    {
        std::map<juce::String, float> values;
        for (auto* p : source.getParameters())
        {
            p->setValueNotifyingHost(nextUnit(seed));
            const auto id = ProcessorStateSnapshot::paramId(*p);
            // The source's raw values are reached through the host's normalised setter, so each is
            // a value the parameter can actually hold.
            values[id] = raw(source.parameters, id);
        }
        // The target starts from other random values, so a restore that skipped an equal-looking
        // value would show.
        for (auto* p : target.getParameters())
            p->setValueNotifyingHost(nextUnit(seed));

        restoreParameterValues(target.parameters, values);
        for (const auto& [id, value] : values)
        {
            auto& p = *target.parameters.getParameter(id);
            ASSERT_EQ(raw(target.parameters, id), value) << id << " round " << round;
            // Stepped kinds (bpm, steps, shape, on) must match the normalised form exactly. The
            // continuous level and cutoff get a tolerance.
            if (p.getNormalisableRange().interval > 0.0f)
                ASSERT_EQ(p.getValue(), p.convertTo0to1(value)) << id << " round " << round;
            else
                ASSERT_NEAR(p.getValue(), p.convertTo0to1(value), 1.0e-6f) << id << " round " << round;
        }
    }
}

TEST(PluginStateRestore, HostIsToldOfEachChangedParameterOnly)
{
    KindsProcessor proc;
    ChangeCounter counter;
    proc.addListener(&counter);
    // level goes from 0.8 to 0.25 and steps from 8 to 12, but bpm already holds 126. So exactly
    // two notifications are expected.
    restoreParameterValues(proc.parameters, { { "level", 0.25f }, { "steps", 12.0f }, { "bpm", 126.0f } });
    proc.removeListener(&counter);
    EXPECT_EQ(counter.changes, 2);
    EXPECT_EQ(raw(proc.parameters, "level"), 0.25f);
    EXPECT_EQ(raw(proc.parameters, "steps"), 12.0f);
}
