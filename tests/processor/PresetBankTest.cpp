/*
 * Pins down the generated bank that presetBank returns. It checks the bank's size and that each
 * call returns the same vector, how category and seed follow from the index, that names are valid
 * UTF-8 adjective-noun pairs, and per-category counts of darkening steps and gain bounds. The
 * expected figures are fixed tables, so any change to the generator shows up as a changed count or
 * value.
 */
#include "PresetBank.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace
{
// 1000 entries in 8 categories of 125 each, in index order.
constexpr int bankSize = 1000;
constexpr int perCategory = 125;

// (warmth addition, cutoff scale) of darkening steps 0-3.
constexpr float stepWarmth[4] = { 0.0f, 0.15f, 0.3f, 0.45f };
// Each step multiplies the cutoff by 0.75 and adds 0.15 warmth. The third cutoff, 0.75³ =
// 0.421875, is kept to four decimals as 0.4219.
constexpr float stepCutoff[4] = { 1.0f, 0.75f, 0.5625f, 0.4219f };

// Index of the entry's darkening step, or -1 when its pair is none of the four.
int darkeningStep(const PresetEntry& e)
{
    // Exact float comparisons. An entry matches a step only when both its warmth and its cutoff
    // equal that step's pair.
    for (int s = 0; s < 4; ++s)
        if (e.warmthAdd == stepWarmth[s] && e.cutoffScale == stepCutoff[s])
            return s;
    return -1;
}

bool hasAtMostFourDecimals(float gain)
{
    // Rounds to four decimals in double and converts back. A gain passes only if it is the float
    // nearest such a value, as 1.8314f is.
    const double scaled = std::round(static_cast<double>(gain) * 10000.0);
    return static_cast<float>(scaled / 10000.0) == gain;
}

float roundedToFourDecimals(double x)
{
    return static_cast<float>(std::round(x * 10000.0) / 10000.0);
}

int countUtf8Chars(const char* s)
{
    // Counts characters, not bytes, so each two-byte sequence counts once.
    return static_cast<int>(juce::String::fromUTF8(s).length());
}
} // namespace

TEST(PresetBank, HasOneThousandEntriesInTheSameVectorOnEveryCall)
{
    const auto& bank = presetBank();
    EXPECT_EQ(bank.size(), static_cast<size_t>(bankSize));
    // The same address on a second call means the bank is built once and held, not rebuilt per
    // call.
    EXPECT_EQ(&bank, &presetBank());
}

TEST(PresetBank, CategoryAndSeedFollowTheIndex)
{
    const auto& bank = presetBank();
    for (int i = 0; i < bankSize; ++i)
    {
        EXPECT_EQ(bank[(size_t) i].category, i / perCategory) << "entry " << i;
        // The seed restarts at each category. Entry 124 gets 7 + 31·124 = 3851, and entry 125
        // begins category 1 with 7 again.
        EXPECT_EQ(bank[(size_t) i].seed, 7 + 31 * (i % perCategory)) << "entry " << i;
    }
    EXPECT_EQ(bank[124].seed, 3851);
    EXPECT_EQ(bank[125].seed, 7);
}

TEST(PresetBank, CategoryNamesInListOrder)
{
    const char* expected[8] = { "BAS", "LEAD", "PLOCK", "MATTA", "SEKVENS", "STAB", "MASKIN", "KLONK" };
    // The category count comes from choiceCount, so this list must keep pace with the enum.
    for (int c = 0; c < choiceCount<SoundCategory>; ++c)
        EXPECT_STREQ(categoryNames[c], expected[c]) << "category " << c;
}

TEST(PresetBank, EntriesWithFixedTuningKeepTheirValues)
{
    struct Case { int index, category, seed; const char* name; float gain; int step; };
    // Names as explicit UTF-8 bytes: c3 b6 = ö.
    const Case cases[] = {
        { 0, 0, 7, "Sotig Container", 1.8314f, 0 },
        { 45, 0, 1402, "Blank Signal", 2.1429f, 3 },
        { 107, 0, 3324, "Vaken Valv", 2.1429f, 1 },
        { 125, 1, 7, "Sur Press", 2.4959f, 0 },
        { 376, 3, 38, "Brusande Hamn", 3.75f, 2 },
        { 568, 4, 2115, "Kall Silo", 0.2615f, 0 },
        { 806, 6, 1743, "Rostig Smedja", 0.2659f, 0 },
        { 928, 7, 1650, "Moldraig Korpask", 1.6794f, 2 },
        { 999, 7, 3851, "Rund Str\xc3\xb6m", 1.9789f, 3 },
    };
    const auto& bank = presetBank();
    for (const auto& c : cases)
    {
        const PresetEntry& e = bank[(size_t) c.index];
        SCOPED_TRACE("entry " + std::to_string(c.index));
        EXPECT_EQ(e.category, c.category);
        EXPECT_EQ(e.seed, c.seed);
        EXPECT_STREQ(e.name, c.name);
        EXPECT_EQ(e.gain, c.gain);
        // Each fixed entry has one exact gain and one of the four darkening pairs.
        EXPECT_EQ(darkeningStep(e), c.step);
    }
}

TEST(PresetBank, SwedishLettersAreIntactUtf8)
{
    // å = c3 a5, ä = c3 a4, ö = c3 b6, Å = c3 85.
    struct Case { int index; const char* bytes; int chars; };
    const Case cases[] = {
        { 1, "L\xc3\xb6s Radar", 9 },
        { 3, "M\xc3\xb6rk Balk", 9 },
        { 4, "Sv\xc3\xa4vande V\xc3\xa5g", 12 },
        { 128, "Studsande \xc3\x85nga", 14 },
        { 568, "Kall Silo", 9 },
        { 999, "Rund Str\xc3\xb6m", 10 },
    };
    const auto& bank = presetBank();
    for (const auto& c : cases)
    {
        const char* name = bank[(size_t) c.index].name;
        EXPECT_STREQ(name, c.bytes) << "entry " << c.index;
        // The character count is below the byte count by one per two-byte sequence. "Rund
        // Str\xc3\xb6m" is 11 bytes and 10 characters.
        EXPECT_EQ(countUtf8Chars(name), c.chars) << "entry " << c.index;
    }

    for (const auto& e : bank)
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(e.name, (int) std::strlen(e.name))) << e.name;
}

TEST(PresetBank, NamesAreDistinctAdjectiveNounPairs)
{
    std::set<std::string> names, adjectives, nouns;
    for (const auto& e : presetBank())
    {
        ASSERT_NE(e.name, nullptr);
        const std::string name(e.name);
        // Exactly one space, neither first nor last, splits each name into a non-empty adjective
        // and noun.
        const auto space = name.find(' ');
        ASSERT_NE(space, std::string::npos) << name;
        EXPECT_EQ(name.find(' ', space + 1), std::string::npos) << name;
        EXPECT_GT(space, 0u) << name;
        EXPECT_LT(space + 1, name.size()) << name;
        names.insert(name);
        adjectives.insert(name.substr(0, space));
        nouns.insert(name.substr(space + 1));
    }
    // All 1000 names are distinct, though they are drawn from only 45 adjectives and 60 nouns.
    EXPECT_EQ(names.size(), static_cast<size_t>(bankSize));
    EXPECT_EQ(adjectives.size(), 45u);
    EXPECT_EQ(nouns.size(), 60u);
}

TEST(PresetBank, DarkeningStepCountsPerCategory)
{
    const int expected[8][4] = {
        { 123, 1, 0, 1 }, { 39, 12, 16, 58 }, { 32, 7, 8, 78 }, { 60, 13, 25, 27 },
        { 116, 3, 2, 4 }, { 31, 14, 15, 65 }, { 97, 13, 8, 7 }, { 63, 12, 20, 30 },
    };
    int counts[8][4] = {};
    for (int i = 0; i < bankSize; ++i)
    {
        const PresetEntry& e = presetBank()[(size_t) i];
        const int step = darkeningStep(e);
        // Every entry must carry one of the four pairs. Each row of expected therefore sums to
        // 125, for example 123 + 1 + 0 + 1.
        ASSERT_GE(step, 0) << "entry " << i << " has no darkening step";
        ++counts[e.category][step];
    }
    for (int c = 0; c < choiceCount<SoundCategory>; ++c)
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(counts[c][s], expected[c][s]) << categoryNames[c] << " step " << s;
}

TEST(PresetBank, GainsStayWithinTheirCategoryBounds)
{
    struct Bounds { float level, largest; int largestCount; float smallest; };
    const Bounds expected[8] = {
        { 0.7f, 2.1429f, 13, 0.9838f }, { 0.5f, 3.0f, 43, 0.4994f },
        { 0.55f, 2.7273f, 59, 0.5415f }, { 0.4f, 3.75f, 8, 0.7476f },
        { 0.5f, 3.0f, 1, 0.2615f }, { 0.45f, 3.3333f, 83, 1.8115f },
        { 0.45f, 3.3333f, 1, 0.2659f }, { 0.55f, 2.7273f, 63, 1.1311f },
    };
    const auto& bank = presetBank();
    for (int c = 0; c < choiceCount<SoundCategory>; ++c)
    {
        SCOPED_TRACE(categoryNames[c]);
        const Bounds& b = expected[c];
        // The largest gain is the level parameter's maximum of 1.5 over the generated level.
        EXPECT_EQ(b.largest, roundedToFourDecimals(1.5 / (double) b.level));

        // smallest starts above any gain in the bank, and largest at zero, so the first entry sets
        // both.
        float largest = 0.0f, smallest = 100.0f;
        int largestCount = 0;
        for (int i = c * perCategory; i < (c + 1) * perCategory; ++i)
        {
            const float g = bank[(size_t) i].gain;
            EXPECT_TRUE(hasAtMostFourDecimals(g)) << "entry " << i << " gain " << g;
            // The bounds for the whole bank are the smallest gain (category 4) and the largest
            // (category 3).
            EXPECT_GE(g, 0.2615f) << "entry " << i;
            EXPECT_LE(g, 3.75f) << "entry " << i;
            largest = std::max(largest, g);
            smallest = std::min(smallest, g);
        }
        for (int i = c * perCategory; i < (c + 1) * perCategory; ++i)
            largestCount += bank[(size_t) i].gain == largest ? 1 : 0;

        EXPECT_EQ(largest, b.largest);
        EXPECT_EQ(largestCount, b.largestCount);
        EXPECT_EQ(smallest, b.smallest);
    }

    const auto loudest = std::max_element(bank.begin(), bank.end(),
                                          [](const PresetEntry& a, const PresetEntry& b) { return a.gain < b.gain; });
    EXPECT_EQ(loudest->gain, 3.75f);
    // Entry 376 falls in category 3 (376 / 125 = 3), whose level of 0.4 gives the bank's loudest
    // gain.
    EXPECT_EQ(bank[376].gain, 3.75f);
}
