#include "ChoicePrinting.h"
#include "Random.h"
#include "RhythmLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
LaneSettings lane(int steps, int hits, int rot, LaneRate rate = LaneRate::sixteenth, float decay = 0.15f)
{
    LaneSettings l;
    l.steps = steps;
    l.hits = hits;
    l.rot = rot;
    l.rate = rate;
    l.decay = decay;
    return l;
}

// Steps 0..count-1 whose start gives the value 1 (at "1/16", 4 steps per beat).
std::vector<int> hitSteps(const LaneSettings& l, int laneIndex, float magi, int count)
{
    std::vector<int> hits;
    for (int k = 0; k < count; ++k)
        if (laneValue(l, laneIndex, k / 4.0, 120.0f, magi) == 1.0f)
            hits.push_back(k);
    return hits;
}
}

TEST(RhythmLanes, BarHashesGiveTheKnownValues)
{
    EXPECT_EQ(mixHash(0x82F0F2E0u), 0xB00E673Bu);

    struct Case { int lane, bar; uint32_t gate; int rotShift, hitChange; };
    const Case cases[] = {
        { 0, 0, 26427, 4, -1 },
        { 0, 1, 30037, 1, 1 },
        { 1, 0, 20512, 0, 0 },
        { 2, 0, 32492, 4, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "lane " << c.lane << " bar " << c.bar);
        const LaneBarHash h = laneBarHash(c.lane, c.bar);
        EXPECT_EQ(h.gate, c.gate);
        EXPECT_EQ(h.rotShift, c.rotShift);
        EXPECT_EQ(h.hitChange, c.hitChange);
    }
}

TEST(RhythmLanes, BarVariationFollowsTheGate)
{
    const LaneSettings l = lane(16, 4, 2);
    struct Case { int lane, bar; float magi; int hits, rot; };
    const Case cases[] = {
        { 0, 0, 0.0f, 4, 2 },    // no magi, no variation
        { 0, 0, 0.45f, 3, 6 },   // gate 0.40325 < 0.45: rotated by 4, one hit fewer
        { 0, 1, 0.45f, 4, 2 },   // gate 0.45834 > 0.45
        { 0, 1, 0.46f, 5, 3 },
        { 0, 0, 0.40f, 4, 2 },
        { 0, 0, 26427.0f / 65535.0f, 4, 2 },  // magi equal to the gate: no variation
        { 0, 0, std::nextafter(26427.0f / 65535.0f, 1.0f), 3, 6 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "lane " << c.lane << " bar " << c.bar << " magi " << c.magi);
        int hits = -1, rot = -1;
        laneBarVariation(l, c.lane, c.bar, c.magi, hits, rot);
        EXPECT_EQ(hits, c.hits);
        EXPECT_EQ(rot, c.rot);
    }

    // Hits are clamped to the pattern length after the change.
    int hits = -1, rot = -1;
    laneBarVariation(lane(4, 4, 0), 0, 1, 0.9f, hits, rot);
    EXPECT_EQ(hits, 4);
    laneBarVariation(lane(16, 0, 0), 0, 0, 0.9f, hits, rot);
    EXPECT_EQ(hits, 0);
    laneBarVariation(lane(16, 40, 0), 0, 0, 0.0f, hits, rot);
    EXPECT_EQ(hits, 16);
}

TEST(RhythmLanes, EuclideanHitTest)
{
    struct Case { int hits, steps; std::vector<int> expected; };
    const Case cases[] = {
        { 3, 8, { 0, 3, 6 } },
        { 4, 16, { 0, 4, 8, 12 } },
        { 8, 8, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { 12, 8, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { 0, 8, {} },
        { 1, 1, { 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.hits << " in " << c.steps);
        std::vector<int> found;
        for (int q = 0; q < c.steps; ++q)
            if (euclidIsHit(q, c.hits, c.steps))
                found.push_back(q);
        EXPECT_EQ(found, c.expected);
        // Positions outside the pattern are reduced into it, negative ones from its end.
        for (int q = 0; q < c.steps; ++q)
        {
            EXPECT_EQ(euclidIsHit(q - 3 * c.steps, c.hits, c.steps), euclidIsHit(q, c.hits, c.steps));
            EXPECT_EQ(euclidIsHit(q + 5 * c.steps, c.hits, c.steps), euclidIsHit(q, c.hits, c.steps));
        }
    }
    EXPECT_TRUE(laneStepIsHit(1, 16, 4, 1));
    EXPECT_FALSE(laneStepIsHit(0, 16, 4, 1));
    EXPECT_TRUE(laneStepIsHit(-3, 16, 4, 1));  // step -3 is pattern position 12
}

TEST(RhythmLanes, PatternsWithoutVariation)
{
    struct Case { LaneSettings l; std::vector<int> expected; };
    const Case cases[] = {
        { lane(16, 4, 0), { 0, 4, 8, 12, 16, 20, 24, 28 } },
        { lane(16, 4, 1), { 1, 5, 9, 13, 17, 21, 25, 29 } },
        { lane(12, 3, 0), { 0, 4, 8, 12, 16, 20, 24, 28 } },
        { lane(5, 2, 0), { 0, 3, 5, 8, 10, 13, 15, 18, 20, 23, 25, 28, 30 } },  // length independent of the bar
        { lane(16, 0, 0), {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.l.hits << " in " << c.l.steps << " rot " << c.l.rot);
        EXPECT_EQ(hitSteps(c.l, 0, 0.0f, 32), c.expected);
    }

    // Hits 0: nothing anywhere, not only at step starts. Hits above steps: every step.
    for (double beat : { 0.0, 0.3, 1.7, 13.1 })
        EXPECT_EQ(laneValue(lane(16, 0, 0), 0, beat, 120.0f, 0.0f), 0.0f);
    EXPECT_EQ(hitSteps(lane(8, 20, 0), 0, 0.0f, 32).size(), 32u);
}

TEST(RhythmLanes, DecaysInRealTimeSinceTheLastHit)
{
    // "1/16" at 120 bpm: a step lasts 0.125 s; halfway through a hit step 0.0625 s have passed.
    // The decay time is single precision, the exponential double.
    const float half = laneValue(lane(16, 4, 0), 0, 0.125, 120.0f, 0.0f);
    EXPECT_EQ(half, static_cast<float>(std::exp(-0.0625 / static_cast<double>(0.15f))));
    EXPECT_NEAR(half, 0.659f, 0.001f);

    // Rest steps keep decaying from the hit: step 3 starts 0.375 s after step 0.
    EXPECT_EQ(laneValue(lane(16, 4, 0), 0, 0.75, 120.0f, 0.0f), static_cast<float>(std::exp(-0.375 / static_cast<double>(0.15f))));

    // Decay below 0.01 s counts as 0.01 s: 0.001 beats into a hit step at 120 bpm is 0.5 ms.
    for (float decay : { 0.001f, 0.0099f, 0.01f, 0.0101f, 0.02f })
        EXPECT_FLOAT_EQ(laneValue(lane(16, 4, 0, LaneRate::sixteenth, decay), 0, 0.001, 120.0f, 0.0f),
                        static_cast<float>(std::exp(-0.0005 / static_cast<double>(std::max(decay, 0.01f)))))
            << decay;

    // At tempo 0 the beat does not move: the start of a hit step gives 1, never a NaN.
    EXPECT_EQ(laneValue(lane(16, 4, 0), 0, 0.0, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(laneValue(lane(16, 4, 0), 0, 0.1, 0.0f, 0.0f), 0.0f);
}

TEST(RhythmLanes, RatesOffAndNegativeBeats)
{
    // Rates give their steps per beat.
    struct Case { LaneRate rate; double stepsPerBeat; };
    const Case cases[] = { { LaneRate::sixteenth, 4.0 },        { LaneRate::eighth, 2.0 },
                           { LaneRate::sixteenthTriplet, 6.0 }, { LaneRate::thirtySecond, 8.0 },
                           { LaneRate::eighthTriplet, 3.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate);
        EXPECT_EQ(laneStepsPerBeatForRate(c.rate), c.stepsPerBeat);
        // Every step a hit: a quarter of the way into a step the time since its start is known.
        const float expected = static_cast<float>(std::exp(-(0.25 / c.stepsPerBeat * 0.5) / static_cast<double>(0.15f)));
        EXPECT_FLOAT_EQ(laneValue(lane(16, 16, 0, c.rate), 0, 10.25 / c.stepsPerBeat, 120.0f, 0.0f), expected);
    }

    LaneSettings off = lane(16, 16, 0);
    off.on = false;
    EXPECT_EQ(laneValue(off, 0, 1.0, 120.0f, 0.0f), 0.0f);
    EXPECT_EQ(laneValue(lane(16, 16, 0), 0, -0.001, 120.0f, 0.0f), 0.0f);
    EXPECT_EQ(laneValue(lane(16, 16, 0), 0, -8.0, 120.0f, 0.5f), 0.0f);
}

// The look-back spans 64 steps: a lone hit is still heard 63 steps later, no longer 64 steps later.
// Hits above the pattern length count as the length, up to it as themselves.
TEST(RhythmLanes, LookBackWindowAndHitClampOnBothSides)
{
    const LaneSettings lone = lane(100, 1, 0, LaneRate::sixteenth, 10.0f);
    for (int step : { 62, 63, 64, 65 })
    {
        const double seconds = step / 4.0 * 0.5;
        const float expected = step < 64 ? static_cast<float>(std::exp(-seconds / 10.0)) : 0.0f;
        EXPECT_FLOAT_EQ(laneValue(lone, 0, step / 4.0, 120.0f, 0.0f), expected) << "step " << step;
    }
    for (int hits : { 15, 16, 17 })
        EXPECT_EQ(hitSteps(lane(16, hits, 0), 0, 0.0f, 16).size(), static_cast<size_t>(std::min(hits, 16))) << hits;
}

TEST(RhythmLanes, VariedBarsUseTheirOwnPattern)
{
    // Lane 0 at magi 0.45: bar 0 is rotated by 4 with 3 hits (pattern hits 0, 6, 11), bar 1 is plain.
    const LaneSettings l = lane(16, 4, 0);
    const std::vector<int> expected = { 4, 10, 15, 16, 20, 24, 28 };
    EXPECT_EQ(hitSteps(l, 0, 0.45f, 32), expected);

    // The lane display asks the same questions per bar and step.
    std::vector<int> shown;
    for (int k = 0; k < 32; ++k)
    {
        int hits = 0, rot = 0;
        laneBarVariation(l, 0, k / 16, 0.45f, hits, rot);
        if (laneStepIsHit(k, l.steps, hits, rot))
            shown.push_back(k);
    }
    EXPECT_EQ(shown, expected);
}

TEST(RhythmLanes, BarWithoutHitsLooksBackIntoEarlierBars)
{
    // Lane 1, bar 1 (gate 0.53371) loses its only hit at magi 0.55; bar 0 varies without change.
    const LaneSettings l = lane(16, 1, 0, LaneRate::sixteenth, 1.5f);
    EXPECT_EQ(laneValue(l, 1, 4.0, 120.0f, 0.5f), 1.0f);
    // From step 16 the last hit is step 0, 16 steps (2 s) earlier; from step 31 it is 3.875 s.
    EXPECT_EQ(laneValue(l, 1, 4.0, 120.0f, 0.55f), static_cast<float>(std::exp(-2.0 / 1.5)));
    EXPECT_EQ(laneValue(l, 1, 7.75, 120.0f, 0.55f), static_cast<float>(std::exp(-3.875 / 1.5)));
}

// A host may report any beat position. Far from beat 0 a lane still plays its pattern on the
// absolute step numbers (rate, length and rotation as near beat 0), and a position before beat 0
// gives 0; nothing overflows (the sanitizer build checks the conversions).
TEST(RhythmLanes, HugeBeatPositionsKeepThePattern)
{
    struct Case { int steps, hits, rot; LaneRate rate; };
    const Case cases[] = { { 16, 5, 3, LaneRate::sixteenth },
                           { 7, 3, 1, LaneRate::thirtySecond },
                           { 12, 5, 0, LaneRate::sixteenthTriplet },
                           { 13, 4, 6, LaneRate::eighthTriplet } };
    for (const double from : { 1e12, 4503599627370496.0 / 1024.0, 16777216.0, 123456789.5 })
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "from beat " << from << ", " << c.steps << " steps at rate " << c.rate);
            const LaneSettings l = lane(c.steps, c.hits, c.rot, c.rate, 0.01f);
            const double r = laneStepsPerBeatForRate(c.rate);
            LaneHitCache cache;
            const long long first = static_cast<long long>(std::floor(from * r));
            for (long long k = first; k < first + 2 * c.steps; ++k)
            {
                // Halfway into step k a hit of this step gives exp(-25 / r) or more, an older one
                // less than 1e-6.
                const long long q = ((k - c.rot) % c.steps + c.steps) % c.steps;
                const bool hit = q * c.hits % c.steps < c.hits;
                const double beat = (static_cast<double>(k) + 0.5) / r;
                EXPECT_EQ(laneValue(l, 0, beat, 120.0f, 0.0f) > 1e-4f, hit) << "step " << k;
                EXPECT_EQ(laneValue(l, 0, beat, 120.0f, 0.0f, cache) > 1e-4f, hit) << "step " << k;
            }
            EXPECT_EQ(laneValue(l, 0, -from, 120.0f, 0.3f), 0.0f);
            EXPECT_EQ(laneValue(l, 0, -from, 120.0f, 0.3f, cache), 0.0f);
        }
    EXPECT_EQ(laneValue(lane(16, 16, 0), 0, NAN, 120.0f, 0.0f), 0.0f);
    EXPECT_EQ(laneValue(lane(16, 16, 0), 0, INFINITY, 120.0f, 0.0f), 0.0f);
}

// One cache shared by calls whose arguments change one at a time (as voices of an engine share
// theirs) gives what the lane gives without one: every argument reaches the cached value.
TEST(RhythmLanes, SharedCacheFollowsEveryArgument)
{
    const LaneSettings base = lane(16, 5, 1, LaneRate::sixteenth, 0.2f);
    struct Call
    {
        LaneSettings settings;
        int index;
        double beat;
        float bpm, magi;
    };
    std::vector<Call> calls;
    for (int k = 0; k < 24; ++k)
    {
        Call c = { base, 0, 1.3 + 0.01 * (k / 3), 120.0f, 0.4f };
        switch (k % 8)
        {
            case 1: c.settings.decay = 0.05f; break;
            case 2: c.bpm = 97.0f; break;
            case 3: c.magi = 0.9f; break;
            case 4: c.settings.hits = 7; break;
            case 5: c.settings.rot = 3; break;
            case 6: c.settings.rate = LaneRate::sixteenthTriplet; break;
            case 7: c.index = 2; break;
            default: break;
        }
        calls.push_back(c);
        calls.push_back(c);  // the same call again reads the cached value
    }
    LaneHitCache cache;
    for (const Call& c : calls)
        EXPECT_EQ(laneValue(c.settings, c.index, c.beat, c.bpm, c.magi, cache),
                  laneValue(c.settings, c.index, c.beat, c.bpm, c.magi))
            << "beat " << c.beat;
}
