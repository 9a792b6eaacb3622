/*
 * Tests the rhythm lane view against the engine. It checks which boxes light for given steps, hits
 * and rotation, and how magi changes the pattern each bar. It also checks that displayed hits
 * match the steps where laneValue fires, how the running step and bar follow the beat position,
 * and the colour of each box state. lane builds parameter values as the raw floats a processor
 * holds. litSteps turns a LanePattern back into the list of hit indexes through laneStepIsHit.
 */
#include "ChoicePrinting.h"
#include "LaneView.h"
#include "RhythmLanes.h"
#include "VelmoranLookAndFeel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Every field is a float, as in the parameter tree. rate is a choice index, and on defaults to 1.
LaneParameterValues lane(float steps, float hits, float rot, float magi = 0.0f, float rate = 0.0f, float on = 1.0f)
{
    LaneParameterValues values;
    values.on = on;
    values.steps = steps;
    values.hits = hits;
    values.rot = rot;
    values.rate = rate;
    values.magi = magi;
    return values;
}

// The pattern's own steps, hits and rot are used, so the list reflects the values after truncation
// and clamping.
std::vector<int> litSteps(const LanePattern& pattern)
{
    std::vector<int> lit;
    for (int i = 0; i < pattern.steps; ++i)
        if (laneStepIsHit(i, pattern.steps, pattern.hits, pattern.rot))
            lit.push_back(i);
    return lit;
}
} // namespace

TEST(LanePattern, LitBoxesFollowStepsHitsAndRotation)
{
    struct Case
    {
        LaneParameterValues values;
        std::vector<int> lit;
    };
    // Rotation 1 moves every hit one step later. 12.9, 3.7 and 1.2 truncate to 12 steps, 3 hits
    // and rotation 1, which gives 1, 5 and 9.
    const Case cases[] = {
        { lane(16, 4, 0), { 0, 4, 8, 12 } },
        { lane(16, 4, 1), { 1, 5, 9, 13 } },
        { lane(8, 3, 0), { 0, 3, 6 } },
        { lane(5, 9, 0), { 0, 1, 2, 3, 4 } },  // more hits than steps: every box
        { lane(16, 0, 0), {} },
        { lane(1, 1, 0), { 0 } },
        { lane(0, 3, 0), { 0 } },              // a length below 2 counts as 1
        { lane(12.9f, 3.7f, 1.2f), { 1, 5, 9 } },  // plain values are truncated
    };
    for (const auto& c : cases)
        EXPECT_EQ(litSteps(lanePatternForBar(c.values, 0, 0)), c.lit) << c.values.steps << " " << c.values.hits;
}

TEST(LanePattern, MagiVariesEachBarAsTheEngineDoes)
{
    // Lane 1, bar 0 has its gate at 0.40325 (rotation +4, one hit fewer); bar 1 at 0.45834
    // (rotation +1, one hit more); lane 3, bar 0 at 0.49580.
    struct Case
    {
        int laneIndex, bar;
        float magi;
        int hits, rot;
    };
    // laneIndex 0 is lane 1 above. A bar varies only when magi exceeds its gate. At 0.45, bar 0
    // (gate 0.40325) varies to 3 hits and rotation 4, while bar 1 (gate 0.45834) stays at 4 and 0
    // until magi 0.46. Index 2 needs 0.5 to pass 0.49580. Negative bars never vary, even at magi
    // 1.
    const Case cases[] = {
        { 0, 0, 0.45f, 3, 4 }, { 0, 1, 0.45f, 4, 0 }, { 0, 1, 0.46f, 5, 1 },  { 0, 0, 0.0f, 4, 0 },
        { 2, 0, 0.45f, 4, 0 }, { 2, 0, 0.5f, 4, 4 },  { 0, -1, 1.0f, 4, 0 },  { 0, -7, 1.0f, 4, 0 },
    };
    for (const auto& c : cases)
    {
        // The base shape is always 16 steps, 4 hits and rotation 0, so any change comes from magi,
        // lane and bar.
        const auto pattern = lanePatternForBar(lane(16, 4, 0, c.magi), c.laneIndex, c.bar);
        EXPECT_EQ(pattern.hits, c.hits) << "lane " << c.laneIndex << " bar " << c.bar << " magi " << c.magi;
        EXPECT_EQ(pattern.rot, c.rot) << "lane " << c.laneIndex << " bar " << c.bar << " magi " << c.magi;
    }
}

// The view lights the running step as a hit exactly when the engine's lane fires on it.
TEST(LanePattern, RunningHitsAreTheStepsWhereTheEngineFires)
{
    // Three lanes, four magi levels, every rate and four shapes are swept, comparing view and
    // engine at each step.
    for (int laneIndex = 0; laneIndex < 3; ++laneIndex)
        for (const float magi : { 0.0f, 0.3f, 0.6f, 1.0f })
            for (const LaneRate rate : allChoices<LaneRate>())
                for (const auto& shape : { lane(16, 5, 3), lane(12, 4, 0), lane(7, 1, 2), lane(5, 4, 1) })
                {
                    auto values = shape;
                    values.magi = magi;
                    // The view gets the rate as a float choice index and the engine as the enum,
                    // so both must mean the same rate.
                    values.rate = (float) choiceIndex(rate);
                    LaneSettings settings;
                    settings.steps = (int) values.steps;
                    settings.hits = (int) values.hits;
                    settings.rot = (int) values.rot;
                    settings.rate = rate;
                    settings.decay = 0.01f;

                    // r is steps per beat. The loop covers 24 bars of 4 beats, for example 384
                    // steps at 4 steps per beat, so bar-to-bar magi variation is exercised.
                    const double r = laneStepsPerBeatForRate(rate);
                    int agreed = 0;
                    for (int k = 0; k < 24 * (int) (4 * r); ++k)
                    {
                        // Sampling 0.001 of a step past its start keeps the beat inside step k
                        // instead of on a boundary.
                        const double beat = (k + 0.001) / r;
                        const auto display = laneDisplayAt(values, laneIndex, beat, true);
                        // The running step wraps by the lane's length, not by the bar.
                        ASSERT_EQ(display.currentStep, k % settings.steps);
                        const bool shown = laneStepIsHit(display.currentStep, display.pattern.steps, display.pattern.hits,
                                                         display.pattern.rot);
                        // The engine counts as firing when its value exceeds 0.9 at 120 BPM.
                        const bool fired = laneValue(settings, laneIndex, beat, 120.0f, magi) > 0.9f;
                        ASSERT_EQ(shown, fired) << "lane " << laneIndex << " magi " << magi << " rate " << rate
                                                << " step " << k;
                        agreed += fired ? 1 : 0;
                    }
                    // At least one hit per run keeps the agreement from passing with nothing ever
                    // firing.
                    EXPECT_GT(agreed, 0);
                }
}

TEST(LaneDisplay, RunningStepFollowsTheBeatPosition)
{
    struct Case
    {
        float rate;
        double ppq;
        bool running;
        int currentStep;
    };
    // Step = floor(ppq · steps per beat) mod 16. At 6 per beat, 1.5 gives 9. At 4 per beat, −0.25
    // gives −1, and −4.25 gives −17; both wrap to 15. At 3 per beat, 1.5 gives 4.5, so step 4.
    // Out-of-range rates clamp to the nearest end of the list.
    const Case cases[] = {
        { 2, 1.5, true, 9 },      // "1/16T": 6 steps per beat
        { 0, 1.5, true, 6 },      // "1/16"
        { 3, 2.0, true, 0 },      // "1/32", step 16 wraps to 0
        { 0, -0.25, true, 15 },   // pre-roll: step -1 counts back from the end
        { 0, -4.25, true, 15 },   // step -17
        { 0, 1.5, false, -1 },    // clock standing: no running step
        { 9, 1.5, true, 4 },      // rate beyond the list reads as "1/8T"
        { -3, 1.5, true, 6 },     // below it as "1/16"
    };
    for (const auto& c : cases)
        EXPECT_EQ(laneDisplayAt(lane(16, 4, 0, 0.0f, c.rate), 0, c.ppq, c.running).currentStep, c.currentStep)
            << c.rate << " " << c.ppq;
}

TEST(LaneDisplay, BarOfThePatternFollowsTheClock)
{
    // Lane 1 varies in bar 0 at magi 0.45 but not in bar 1 (beats 4-8).
    const auto values = lane(16, 4, 0, 0.45f);
    // Beat 5 lies in bar 1, which does not vary at 0.45. Beat 1 lies in bar 0, which gets rotation
    // 4.
    EXPECT_EQ(laneDisplayAt(values, 0, 5.0, true).pattern.rot, 0);
    EXPECT_EQ(laneDisplayAt(values, 0, 1.0, true).pattern.rot, 4);
    // Standing still, the view shows bar 0 wherever the position is.
    EXPECT_EQ(laneDisplayAt(values, 0, 5.0, false).pattern.rot, 4);
    // Before beat 0 (bar -1) there is no variation.
    EXPECT_EQ(laneDisplayAt(lane(16, 4, 0, 1.0f), 0, -0.25, true).pattern.rot, 0);
    EXPECT_EQ(laneDisplayAt(lane(16, 4, 0, 1.0f), 0, -0.25, true).pattern.hits, 4);
}

TEST(LaneDisplay, StepColours)
{
    struct Case
    {
        bool hit, running, on;
        juce::uint32 argb;
    };
    // A running hit gives the same value whether the lane is on or off. A box that is neither hit
    // nor running also gives one value regardless of on.
    const Case cases[] = {
        { true, false, true, 0xffe0c14f },  { true, false, false, 0xff8b8e91 }, { false, false, true, 0xff2c2f32 },
        { false, false, false, 0xff2c2f32 }, { true, true, true, 0xffffffff },   { true, true, false, 0xffffffff },
        { false, true, true, 0xff6e7073 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(laneStepColour(c.hit, c.running, c.on).getARGB(), c.argb) << c.hit << c.running << c.on;
}
