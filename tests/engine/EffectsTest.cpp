#include "EffectChainProbe.h"
#include "PerSampleForms.h"
#include "AllocationCounter.h"
#include "Filter.h"
#include "Random.h"
#include "SynthEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A patch with every effect amount 0.
Patch dryPatch()
{
    Patch p;
    p.dist = 0.0f;
    p.chorus = 0.0f;
    p.delayMix = 0.0f;
    p.revMix = 0.0f;
    return p;
}

struct Stereo
{
    std::vector<float> left, right;
};

// The response to one sample of `amplitude` on both channels followed by silence.
Stereo impulseResponse(SynthEngine& engine, const Patch& patch, float bpm, int count, float amplitude = 0.5f)
{
    Stereo out{ std::vector<float>(count), std::vector<float>(count) };
    for (int i = 0; i < count; ++i)
    {
        float l = i == 0 ? amplitude : 0.0f;
        float r = l;
        effectsSample(engine, patch, bpm, l, r);
        out.left[i] = l;
        out.right[i] = r;
    }
    return out;
}

// First index from `from` on with a non-zero sample, or -1.
int firstNonZero(const std::vector<float>& x, int from = 1)
{
    for (int i = from; i < static_cast<int>(x.size()); ++i)
        if (x[i] != 0.0f)
            return i;
    return -1;
}

float peakIn(const std::vector<float>& x, int from, int to)
{
    float peak = 0.0f;
    for (int i = from; i < to; ++i)
        peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

bool isSubnormal(float x)
{
    return std::fpclassify(x) == FP_SUBNORMAL;
}

// Everything the chorus, echo and reverb keep: phase, write indices, damping states and lines.
std::vector<float> heldState(const SynthEngine& e)
{
    const EffectState& st = effectState(e);
    std::vector<float> s = { st.chorusPhase, float(st.chorusWrite), float(st.delayWrite), st.delayDamp[0],
                             st.delayDamp[1] };
    for (int j = 0; j < 8; ++j)
        s.insert(s.end(), { float(st.reverbWrite[j]), st.reverbDamp[j] });
    s.insert(s.end(), chorusLine(e).begin(), chorusLine(e).end());
    for (const auto& line : delayLines(e))
        s.insert(s.end(), line.begin(), line.end());
    for (const auto& line : reverbLines(e))
        s.insert(s.end(), line.begin(), line.end());
    return s;
}

float softClipped(float x)
{
    return x > 0.0f ? 0.8f + 0.19f * std::tanh((x - 0.8f) / 0.19f) : -softClipped(-x);
}
}

TEST(Effects, DryPathPassesSmallValuesAndSoftClipsLargeOnes)
{
    struct Case { float left, right, outLeft, outRight; };
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f, 0.0f },
        { 0.5f, -0.25f, 0.5f, -0.25f },
        { 0.8f, -0.8f, 0.8f, -0.8f },
        { 2.0f, -2.0f, 0.99f, -0.99f },  // 0.8 + 0.19 tanh(6.3158)
        { 1.0f, 0.3f, softClipped(1.0f), 0.3f },
        { -0.9f, 1e6f, softClipped(-0.9f), 0.99f },
    };
    SynthEngine engine;
    engine.prepare(48000.0f, nullptr);
    const Patch p = dryPatch();
    for (const auto& c : cases)
    {
        float l = c.left, r = c.right;
        effectsSample(engine, p, 120.0f, l, r);
        EXPECT_NEAR(l, c.outLeft, 1e-5f) << c.left;
        EXPECT_NEAR(r, c.outRight, 1e-5f) << c.right;
        if (std::fabs(c.left) <= 0.8f)
        {
            EXPECT_EQ(l, c.left);
        }
    }

    // Monotonic and never past 0.99, however loud.
    float previous = 0.0f;
    for (float x = 0.0f; x < 50.0f; x += 0.01f)
    {
        float l = x, r = -x;
        effectsSample(engine, p, 120.0f, l, r);
        ASSERT_GE(l, previous);
        ASSERT_LE(l, 0.99f);
        ASSERT_EQ(r, -l);
        previous = l;
    }
}

TEST(Effects, DistortionSaturatesEachChannel)
{
    struct Case { float amount, in, out; };
    const Case cases[] = {
        { 1.0f, 1.0f, (172.0f / 171.0f) / 2.5f },  // 7 x 1 clamps to 4
        { 1.0f, -1.0f, -(172.0f / 171.0f) / 2.5f },
        { 0.5f, 0.1f, saturate(0.4f) / 1.75f },
        { 0.5f, 0.5f, (62.0f / 63.0f) / 1.75f },    // saturate(4 x 0.5)
    };
    for (const auto& c : cases)
    {
        SynthEngine engine;
        engine.prepare(48000.0f, nullptr);
        Patch p = dryPatch();
        p.dist = c.amount;
        float l = c.in, r = 0.0f;
        effectsSample(engine, p, 120.0f, l, r);
        EXPECT_NEAR(l, c.out, 1e-6f) << c.amount << " " << c.in;
        EXPECT_EQ(r, 0.0f);
        // The follower hears the mid of the distorted pair.
        EXPECT_NEAR(effectState(engine).duckLevel, 0.01f * std::fabs(0.5f * c.out), 1e-8f);
    }
}

TEST(Effects, EchoDelayInSamplesFromBeatsAndTempo)
{
    struct Case { float rate, bpm, beats; int delay; };
    const Case cases[] = {
        { 48000.0f, 120.0f, 0.75f, 18000 },
        { 44100.0f, 120.0f, 0.75f, 16537 },   // 16537.5 truncated
        { 48000.0f, 120.0f, 0.25f, 6000 },
        { 44100.0f, 120.0f, 0.25f, 5512 },
        { 48000.0f, 90.0f, 1.5f, 48000 },
        { 44100.0f, 90.0f, 1.5f, 44100 },
        { 48000.0f, 140.0f, 0.5f, 10285 },
        { 44100.0f, 140.0f, 0.5f, 9450 },
        { 44100.0f, 60.0f, 2.0f, 88200 },
        { 48000.0f, 48.0f, 2.0f, 100799 - 1 },  // 120000 exceeds the line: its length minus 1
        { 44100.0f, 48.0f, 2.0f, 92609 - 1 },
        { 48000.0f, 48.0f, 1.6799f, 100794 },  // inside the line
        { 48000.0f, 48.0f, 1.67997f, 100799 - 1 },  // just the line's length minus 1
        { 48000.0f, 48.0f, 1.68f, 100799 - 1 },  // 100799 is one too many
        { 48000.0f, 120.0f, 0.00005f, 1 },  // 1.2 samples
        { 48000.0f, 120.0f, 0.0f, 1 },  // no delay counts as one sample
    };
    for (const auto& c : cases)
    {
        SynthEngine engine;
        engine.prepare(c.rate, nullptr);
        Patch p = dryPatch();
        p.delayMix = 0.5f;
        p.delayTime = c.beats;
        const Stereo out = impulseResponse(engine, p, c.bpm, c.delay + 2);
        EXPECT_EQ(firstNonZero(out.left), c.delay) << c.rate << " Hz " << c.bpm << " bpm " << c.beats << " beats";
    }
}

TEST(Effects, EchoPingPongsLeftThenRight)
{
    for (float feedback : { 0.5f, 0.64f, 0.66f })
    {
        SynthEngine engine;
        engine.prepare(48000.0f, nullptr);
        Patch p = dryPatch();
        p.delayMix = 0.5f;
        p.delayFb = feedback;
        p.delayTime = 0.25f;  // 6000 samples at 120 bpm
        const int d = 6000;
        const Stereo out = impulseResponse(engine, p, 120.0f, 4 * d);

        EXPECT_EQ(firstNonZero(out.left), d);
        EXPECT_EQ(firstNonZero(out.right), 2 * d);

        // Each repeat is the previous one fed back (at most 0.65) through the damping (0.6 of a new
        // sample) on the other side; the first echo is a single damped sample, so its peak ratio is
        // exact. Later repeats are spread by the damping, and their peaks fall a little less.
        const float fb = std::min(feedback, 0.65f);
        const float first = peakIn(out.left, d, d + 100);
        const float second = peakIn(out.right, 2 * d, 2 * d + 100);
        const float third = peakIn(out.left, 3 * d, 3 * d + 100);
        EXPECT_GT(first, 0.05f);
        EXPECT_NEAR(second / first, 0.6f * fb, 0.6f * fb * 5e-3f) << feedback;
        EXPECT_GT(third / second, 0.6f * fb) << feedback;
        EXPECT_LT(third / second, 0.8f * fb) << feedback;
        EXPECT_LT(peakIn(out.left, 2 * d - 100, 2 * d + 100), 1e-3f * first);
    }
}

TEST(Effects, EchoFeedbackAbove065ActsAs065)
{
    Stereo results[2];
    const float feedback[2] = { 0.65f, 0.95f };
    for (int k = 0; k < 2; ++k)
    {
        SynthEngine engine;
        engine.prepare(44100.0f, nullptr);
        Patch p = dryPatch();
        p.delayMix = 0.6f;
        p.delayFb = feedback[k];
        p.delayTime = 0.25f;
        results[k] = impulseResponse(engine, p, 120.0f, 30000);
    }
    EXPECT_EQ(results[0].left, results[1].left);
    EXPECT_EQ(results[0].right, results[1].right);
}

TEST(Effects, DryLevelDucksEchoAndReverbReturns)
{
    struct Case { float delayMix, revMix; };
    const Case cases[] = { { 0.5f, 0.0f }, { 0.0f, 0.5f } };
    for (const auto& c : cases)
    {
        float outputs[2][2];
        const float levels[2] = { 0.0f, 0.2f };
        for (int k = 0; k < 2; ++k)
        {
            SynthEngine engine;
            engine.prepare(48000.0f, nullptr);
            for (float& s : effectState(engine).delayDamp)
                s = 0.5f;
            for (float& s : effectState(engine).reverbDamp)
                s = 0.5f;
            effectState(engine).duckLevel = levels[k];
            Patch p = dryPatch();
            p.delayMix = c.delayMix;
            p.revMix = c.revMix;
            float l = 0.0f, r = 0.0f;
            effectsSample(engine, p, 120.0f, l, r);
            outputs[k][0] = l;
            outputs[k][1] = r;
        }
        // The follower releases by 0.9997 on the silent sample before the duck gain is taken.
        const float halved = 1.0f / (1.0f + 5.0f * 0.2f * 0.9997f);
        ASSERT_GT(std::fabs(outputs[0][0]), 0.01f);
        EXPECT_NEAR(outputs[1][0] / outputs[0][0], halved, 1e-5f);
        EXPECT_NEAR(outputs[1][1] / outputs[0][1], halved, 1e-5f);
    }

    // The follower runs with every effect off: it rises towards a loud signal at 1 % a sample.
    SynthEngine engine;
    engine.prepare(48000.0f, nullptr);
    for (int i = 0; i < 100; ++i)
    {
        float l = 0.5f, r = 0.5f;
        effectsSample(engine, dryPatch(), 120.0f, l, r);
    }
    EXPECT_NEAR(effectState(engine).duckLevel, 0.5f * (1.0f - std::pow(0.99f, 100.0f)), 1e-5f);

    // It rises only for a mid strictly above its level; at or below it, it releases.
    for (float mid : { 0.1999f, 0.2f, 0.2001f })
    {
        effectState(engine).duckLevel = 0.2f;
        float l = mid, r = mid;
        effectsSample(engine, dryPatch(), 120.0f, l, r);
        EXPECT_EQ(effectState(engine).duckLevel, mid > 0.2f ? 0.2f + (mid - 0.2f) * 0.01f : 0.2f * 0.9997f) << mid;
    }
}

TEST(Effects, ChorusTapsSweepInOppositeDirections)
{
    // With the sine at its peak the left tap lies 11 ms back and the right one 5 ms back. The write
    // index starts near the line's end, so the taps read across the wrap.
    SynthEngine engine;
    engine.prepare(48000.0f, nullptr);
    effectState(engine).chorusPhase = 0.25f - 0.5f / 48000.0f;
    effectState(engine).chorusWrite = static_cast<int>(chorusLine(engine).size()) - 300;
    Patch p = dryPatch();
    p.chorus = 1.0f;
    const Stereo out = impulseResponse(engine, p, 120.0f, 1000);

    // At the impulse: dry minus 0.4 of the mid.
    EXPECT_NEAR(out.left[0], 0.5f - 0.4f * 0.5f, 1e-6f);

    auto centre = [](const std::vector<float>& x) {
        double sum = 0.0, weighted = 0.0;
        for (int i = 1; i < static_cast<int>(x.size()); ++i)
        {
            sum += std::fabs(x[i]);
            weighted += i * std::fabs(x[i]);
        }
        return weighted / sum;
    };
    EXPECT_NEAR(centre(out.left), 0.011 * 48000, 0.25);
    EXPECT_NEAR(centre(out.right), 0.005 * 48000, 0.25);
    EXPECT_NEAR(peakIn(out.left, 1, 1000) + peakIn(out.right, 1, 1000), 2 * 0.5f, 0.1f);

    // A 0.5 Hz phase, kept within one cycle (single-precision steps drift a little over 3 s).
    impulseResponse(engine, p, 120.0f, 3 * 48000, 0.0f);
    EXPECT_NEAR(effectState(engine).chorusPhase, 0.25f + 0.5f * (1000.0f + 3 * 48000.0f) / 48000.0f - 1.0f, 5e-3f);
}

TEST(Effects, EchoAndReverbSendsLeaveOutTheLows)
{
    // A constant input reaches neither return once the send's low cut has settled.
    SynthEngine engine;
    engine.prepare(48000.0f, nullptr);
    Patch p = dryPatch();
    p.delayMix = 0.6f;
    p.delayTime = 0.25f;
    p.revMix = 0.6f;
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < 4 * 48000; ++i)
    {
        l = 0.4f;
        r = 0.4f;
        effectsSample(engine, p, 120.0f, l, r);
    }
    EXPECT_NEAR(l, 0.4f, 1e-3f);
    EXPECT_NEAR(r, 0.4f, 1e-3f);
}

TEST(Effects, ReverbTapsScaleWithSize)
{
    // The impulse enters every line; a side answers first after its shortest line (0 left, 1 right).
    struct Case { float rate, size; int left, right; };
    const Case cases[] = {
        { 48000.0f, 0.0f, 712, 890 },
        { 48000.0f, 0.5f, 1425, 1780 },
        { 48000.0f, 1.0f, 2138, 2671 },
        { 44100.0f, 0.0f, 654, 818 },
        { 44100.0f, 1.0f, 1964, 2454 },
        // Sizes beyond the parameter's range reach the cap of each line's length minus 2 (9606 at
        // 48 kHz): the right side's shortest line first, then both.
        { 48000.0f, 4.8f, 7555, 9438 },
        { 48000.0f, 5.5f, 8553, 9606 },
        { 48000.0f, 6.2f, 9551, 9606 },
        { 48000.0f, 6.3f, 9606, 9606 },
    };
    for (const auto& c : cases)
    {
        SynthEngine engine;
        engine.prepare(c.rate, nullptr);
        Patch p = dryPatch();
        p.revMix = 0.5f;
        p.revSize = 1.0f - c.size;  // a few samples at another size first
        impulseResponse(engine, p, 120.0f, 10, 0.0f);
        p.revSize = c.size;
        const Stereo out = impulseResponse(engine, p, 120.0f, 9700);
        EXPECT_EQ(firstNonZero(out.left), c.left) << c.rate << " " << c.size;
        EXPECT_EQ(firstNonZero(out.right), c.right) << c.rate << " " << c.size;
    }
}

TEST(Effects, ReverbSizeSetsDecayTime)
{
    // 60 dB in 4 x size + 1 seconds; the damping takes the highs a little faster.
    struct Case { float size, minDrop, maxDrop; };
    const Case cases[] = { { 0.0f, 60.0f, 68.0f }, { 1.0f, 12.0f, 16.0f } };
    for (const auto& c : cases)
    {
        SynthEngine engine;
        engine.prepare(48000.0f, nullptr);
        Patch p = dryPatch();
        p.revMix = 0.5f;
        p.revSize = c.size;
        std::vector<float> out(2 * 48000);
        uint32_t rng = 3;
        for (int i = 0; i < static_cast<int>(out.size()); ++i)
        {
            float l = i < 4800 ? 0.3f * (2.0f * nextUnit(rng) - 1.0f) : 0.0f;
            float r = l;
            effectsSample(engine, p, 120.0f, l, r);
            out[i] = l + r;
        }
        auto rms = [&](int from) {
            double s = 0.0;
            for (int i = from; i < from + 4800; ++i)
                s += double(out[i]) * out[i];
            return std::sqrt(s / 4800);
        };
        const double drop = 20.0 * std::log10(rms(24000) / rms(72000));
        EXPECT_GT(drop, c.minDrop) << c.size;
        EXPECT_LT(drop, c.maxDrop) << c.size;
    }
}

TEST(Effects, EffectsAtZeroStandStillAndHoldTheirTails)
{
    SynthEngine engine;
    engine.prepare(48000.0f, nullptr);
    Patch p = dryPatch();
    p.delayMix = 0.5f;
    p.delayTime = 0.25f;  // 6000 samples at 120 bpm
    p.chorus = 0.3f;
    p.revMix = 0.3f;
    impulseResponse(engine, p, 120.0f, 100);

    const std::vector<float> before = heldState(engine);
    const float duckBefore = effectState(engine).duckLevel;
    const float sendBefore = effectState(engine).sendLow;

    uint32_t rng = 11;
    for (int i = 0; i < 500; ++i)
    {
        float l = 0.5f * (2.0f * nextUnit(rng) - 1.0f), r = 0.3f;
        effectsSample(engine, dryPatch(), 120.0f, l, r);
    }
    EXPECT_TRUE(heldState(engine) == before);
    // The follower and the send filter run on every sample.
    EXPECT_NE(effectState(engine).duckLevel, duckBefore);
    EXPECT_NE(effectState(engine).sendLow, sendBefore);

    // Back on, the held echo arrives where it left off: 6000 - 100 samples later.
    Patch echoOnly = dryPatch();
    echoOnly.delayMix = 0.5f;
    echoOnly.delayTime = 0.25f;
    const Stereo out = impulseResponse(engine, echoOnly, 120.0f, 6000, 0.0f);
    EXPECT_EQ(firstNonZero(out.left, 0), 5900);
}

TEST(Effects, EveryEffectAtMaximumStaysBoundedAndDecaysWithoutDenormals)
{
    SynthEngine engine;
    engine.prepare(48000.0f, nullptr);
    Patch p = dryPatch();
    p.dist = 1.0f;
    p.chorus = 1.0f;
    p.delayMix = 0.6f;
    p.delayFb = 0.65f;
    p.delayTime = 0.25f;
    p.revMix = 0.6f;
    p.revSize = 1.0f;

    uint32_t rng = 5;
    alloccount::Scope allocations;
    for (int i = 0; i < 48000 * 25; ++i)
    {
        const bool loud = i < 2 * 48000;
        float l = loud ? 4.0f * (2.0f * nextUnit(rng) - 1.0f) : 0.0f;
        float r = loud ? 4.0f * (2.0f * nextUnit(rng) - 1.0f) : 0.0f;
        effectsSample(engine, p, 120.0f, l, r);
        ASSERT_TRUE(std::isfinite(l) && std::isfinite(r)) << i;
        ASSERT_LE(std::fabs(l), 0.99f) << i;
        ASSERT_LE(std::fabs(r), 0.99f) << i;
        ASSERT_FALSE(isSubnormal(l) || isSubnormal(r)) << i;
    }
    EXPECT_EQ(allocations.allocations(), 0u);

    // 23 s of silence: the echo (0.65 x 0.6 per repeat) and the 5 s reverb have died away.
    const EffectState& st = effectState(engine);
    std::vector<float> states = { st.duckLevel, st.sendLow, st.delayDamp[0], st.delayDamp[1] };
    states.insert(states.end(), st.reverbDamp, st.reverbDamp + 8);
    for (const auto& line : delayLines(engine))
        states.insert(states.end(), line.begin(), line.end());
    for (const auto& line : reverbLines(engine))
        states.insert(states.end(), line.begin(), line.end());
    for (float s : states)
    {
        ASSERT_TRUE(std::isfinite(s));
        ASSERT_FALSE(isSubnormal(s));
        ASSERT_LT(std::fabs(s), 1e-9f);
    }
}
