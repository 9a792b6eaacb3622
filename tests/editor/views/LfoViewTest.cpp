#include "ChoicePrinting.h"
#include "LfoProbe.h"
#include "LfoView.h"
#include "Lfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
// A voice whose LFO 1 advances by exactly 1/1024 of a cycle per tick.
struct LfoVoice
{
    LfoVoice(LfoShape shape)
    {
        voice.sampleRate = 48000.0f;
        settings.shape = shape;
        settings.sync = false;
        settings.rate = 2.9296875f; // 2.9296875 x 16 / 48000 = 2^-10
        LfoProbe::phase(voice.lfo[0]) = 0.0f;
    }

    float tick(double beat = 0.0)
    {
        return voice.lfo[0].next(settings, { voice.sampleRate, 120.0f, beat }, voice.rngState);
    }

    // What a voice keeps for its LFO 1.
    struct
    {
        float sampleRate;
        uint32_t rngState = 0x92D68CA2u;
        Lfo lfo[1] = { Lfo(0) };
    } voice;
    LfoSettings settings;
};
} // namespace

TEST(LfoViewShape, PhaseShapesAreTheVoicesOwn)
{
    const LfoShape phaseShapes[] = { LfoShape::sine, LfoShape::triangle, LfoShape::saw, LfoShape::square };
    for (const LfoShape shape : phaseShapes)
    {
        LfoVoice lfo(shape);
        for (int tick = 0; tick < 3000; ++tick)
        {
            const float out = lfo.tick();
            const float p = LfoProbe::phase(lfo.voice.lfo[0]);
            // The plot runs over two cycles; the second repeats the first.
            ASSERT_EQ(lfoViewRawValue(shape, 0, 1, p), out) << "shape " << shape << " phase " << p;
            ASSERT_EQ(lfoViewRawValue(shape, 0, 1, 1.0f + p), out) << "shape " << shape << " phase " << p;
        }
    }

    // Where each shape starts and where it stands at mid-cycle.
    struct Case { LfoShape shape; float start, middle; };
    const Case cases[] = { { LfoShape::sine, 0.0f, 0.0f }, { LfoShape::triangle, 1.0f, -1.0f },
                           { LfoShape::saw, 1.0f, 0.0f }, { LfoShape::square, 1.0f, -1.0f } };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(lfoViewRawValue(c.shape, 0, 1, 0.0f), c.start, 1e-4f) << c.shape;
        EXPECT_NEAR(lfoViewRawValue(c.shape, 0, 1, 0.5f), c.middle, 1e-4f) << c.shape;
    }
}

TEST(LfoViewShape, GlideBetweenHeldLevelsIsTheVoicesGlide)
{
    // Each quarter cycle of the plot glides between two repeatable levels the way a voice glides
    // from its previous to its new random level over one cycle.
    const LfoShape glide = LfoShape::glide;
    for (int k = 0; k < 8; ++k)
    {
        LfoVoice lfo(glide);
        LfoProbe::previous(lfo.voice.lfo[0]) = lfoViewHash(k, 0x5F6A3416u);
        LfoProbe::held(lfo.voice.lfo[0]) = lfoViewHash(k + 1, 0x5F6A3416u);
        for (int tick = 1; tick < 1024; ++tick)
        {
            const float out = lfo.tick();
            const float t = ((float) k + LfoProbe::phase(lfo.voice.lfo[0])) / 4.0f;
            ASSERT_EQ(lfoViewRawValue(glide, 0, 1, t), out) << "segment " << k << " tick " << tick;
        }
    }
}

TEST(LfoViewShape, EuclidHitsAreTheStepsWhereTheVoiceFires)
{
    struct Case
    {
        int steps, hits;
    };
    const Case cases[] = { { 8, 3 }, { 16, 4 }, { 5, 2 }, { 7, 7 }, { 4, 9 }, { 12, 5 }, { 1, 1 }, { 16, 1 } };
    const LfoShape euclid = LfoShape::euclid;
    for (const auto& c : cases)
    {
        LfoVoice lfo(euclid);
        lfo.settings.euSteps = c.steps;
        lfo.settings.euHits = c.hits;
        std::set<int> fired, drawn;
        for (int j = 0; j < c.steps; ++j)
        {
            // A voice plays one pattern per bar of 4 beats; a pulse dies away within its step.
            const double beat = 4.0 * (j + 0.5) / c.steps;
            if (lfo.tick(beat) > 0.99f)
                fired.insert(j);
            for (int tick = 0; tick < 2000; ++tick)
                lfo.tick(beat);
            if (lfoViewRawValue(euclid, c.hits, c.steps, 2.0f * ((float) j + 0.25f) / (float) c.steps) > -0.9f)
                drawn.insert(j);
        }
        EXPECT_EQ(drawn, fired) << c.steps << " steps, " << c.hits << " hits";
        EXPECT_FALSE(drawn.empty());
    }

    // 3 hits in 8 steps across the whole width: hits on steps 0, 3 and 6, each a decaying pulse.
    LfoViewCurve curve;
    computeLfoViewCurve(LfoShape::euclid, 3, 8, 0.0f, curve);
    for (int step = 0; step < 8; ++step)
    {
        const int first = step * 20;
        const bool hit = step == 0 || step == 3 || step == 6;
        EXPECT_FLOAT_EQ(curve[(size_t) first], hit ? 1.0f : -1.0f) << step;
        EXPECT_LT(curve[(size_t) first + 19], hit ? 0.0f : -0.99f) << step;
    }

    computeLfoViewCurve(LfoShape::euclid, 0, 8, 0.0f, curve);
    for (float v : curve)
        ASSERT_EQ(v, -1.0f);
}

TEST(LfoViewShape, HeldLevelsChangeEveryQuarterCycleAndRepeat)
{
    LfoViewCurve first, second;
    computeLfoViewCurve(LfoShape::sampleHold, 3, 8, 0.0f, first);
    computeLfoViewCurve(LfoShape::sampleHold, 3, 8, 0.0f, second);
    EXPECT_EQ(first, second);

    std::set<float> levels;
    for (int i = 0; i < lfoViewPointCount; ++i)
    {
        const float level = first[(size_t) i];
        ASSERT_GE(level, -1.0f);
        ASSERT_LE(level, 1.0f);
        if (i % 20 != 0)
        {
            ASSERT_EQ(level, first[(size_t) i - 1]) << i;
        }
        levels.insert(level);
    }
    EXPECT_EQ(levels.size(), 9u); // eight quarter cycles and the level that starts the third cycle
}

TEST(LfoViewShape, BouncingArchesShrinkBySixTenths)
{
    struct Case
    {
        float t, value;
    };
    const Case cases[] = { { 0.0f, -1.0f }, { 0.25f, 1.0f }, { 0.5f, -1.0f }, { 0.65f, 0.2f }, { 1.25f, 1.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR(lfoViewRawValue(LfoShape::bounce, 0, 1, c.t), c.value, 1e-3f) << c.t;

    LfoViewCurve curve;
    computeLfoViewCurve(LfoShape::chaos, 0, 1, 0.0f, curve);
    for (float v : curve)
        ASSERT_LE(std::fabs(v), 1.0f);
}

TEST(LfoViewShape, SmoothingFollowsBySevenHundredthsPerPoint)
{
    LfoViewCurve raw, smoothed;
    const LfoShape square = LfoShape::square;
    computeLfoViewCurve(square, 0, 1, 0.0f, raw);
    for (int i = 0; i < lfoViewPointCount; ++i)
        ASSERT_EQ(raw[(size_t) i], lfoViewRawValue(square, 0, 1, 2.0f * (float) i / 160.0f));

    computeLfoViewCurve(square, 0, 1, 1.0f, smoothed);
    EXPECT_EQ(smoothed[0], 1.0f);
    for (int i = 1; i < lfoViewPointCount; ++i)
    {
        const float expected = smoothed[(size_t) i - 1] + 0.07f * (raw[(size_t) i] - smoothed[(size_t) i - 1]);
        ASSERT_NEAR(smoothed[(size_t) i], expected, 1e-5f) << i;
        ASSERT_LE(std::fabs(smoothed[(size_t) i] - smoothed[(size_t) i - 1]), 0.15f) << i; // no jump left
    }
    EXPECT_GT(smoothed[45], -0.5f); // still on its way down after the square's edge at point 40
}

TEST(LfoViewShape, HashLevelsSpanTheFullRange)
{
    float lowest = 1.0f, highest = -1.0f;
    for (int k = 0; k < 2000; ++k)
    {
        const float v = lfoViewHash(k, 0x53929F28u);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_LT(lowest, -0.95f);
    EXPECT_GT(highest, 0.95f);
}
