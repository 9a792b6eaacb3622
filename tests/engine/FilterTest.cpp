#include "FilterStateProbe.h"
#include "PerSampleForms.h"
#include "ChoicePrinting.h"
#include "Filter.h"
#include "Random.h"
#include "SynthEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace
{
// No filter type: the drive and warmth stages alone.
constexpr std::optional<FilterType> passThrough = std::nullopt;

// A voice whose modulated filter inputs are set directly, as the modulation tick would leave them.
Voice filterVoice(float sampleRate, float cutoff, float res, float drive)
{
    Voice v(sampleRate);
    VoiceProbe::destValue(v)[modDest::cutoff] = cutoff;
    VoiceProbe::destValue(v)[modDest::resonance] = res;
    VoiceProbe::destValue(v)[modDest::drive] = drive;
    VoiceProbe::filterCoef(v) = std::tan(3.14159265f * cutoff / sampleRate);
    return v;
}

// A filter type, or none, and the patch that carries the warmth.
struct FilterSetup
{
    std::optional<FilterType> type;
    Patch patch;
};

FilterSetup filterSetup(std::optional<FilterType> type, float warmth = 0.0f)
{
    FilterSetup s{ type, {} };
    s.patch.warmth = warmth;
    return s;
}

float filterSample(Voice& v, const FilterSetup& s, float x, int channel)
{
    return ::filterSample(v, s.patch, s.type, x, channel);
}

// Feeds a constant and returns the last output.
float settle(Voice& v, const FilterSetup& p, float x, int samples)
{
    float y = 0.0f;
    for (int i = 0; i < samples; ++i)
        y = filterSample(v, p, x, 0);
    return y;
}

bool isSubnormal(float x)
{
    return std::fpclassify(x) == FP_SUBNORMAL;
}

// Every running value of one channel.
std::vector<float> channelState(const Voice& v, int ch)
{
    std::vector<float> s = { diodeDc(v)[ch], warmState1(v)[ch], warmState2(v)[ch] };
    for (float x : filterStages(v)[ch])
        s.push_back(x);
    for (float x : combLine(v)[ch])
        s.push_back(x);
    return s;
}
}

TEST(Saturate, ValuesClampAndShape)
{
    struct Case { float in, out; };
    const Case cases[] = {
        { 0.0f, 0.0f },
        { 1.0f, 28.0f / 36.0f },
        { -1.0f, -28.0f / 36.0f },
        { 3.0f, 1.0f },
        { -3.0f, -1.0f },
        { 4.0f, 172.0f / 171.0f },
        { 3.99f, (3.99f * 3.99f + 27.0f) * 3.99f / (9.0f * 3.99f * 3.99f + 27.0f) },  // just inside the clamp
        { 4.01f, 172.0f / 171.0f },                                                 // just outside
        { -3.99f, -(3.99f * 3.99f + 27.0f) * 3.99f / (9.0f * 3.99f * 3.99f + 27.0f) },
        { -4.01f, -172.0f / 171.0f },
        { 10.0f, 172.0f / 171.0f },
        { -10.0f, -172.0f / 171.0f },
        { INFINITY, 172.0f / 171.0f },
        { 1e-4f, 1e-4f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(saturate(c.in), c.out) << "in " << c.in;

    // Odd and never falling across the whole range, past the clamp (single-precision rounding may
    // wobble by an ulp on the flat top around 3).
    float previous = saturate(-6.0f);
    for (float v = -6.0f; v <= 6.0f; v += 0.001f)
    {
        EXPECT_GE(saturate(v), previous - 2e-7f) << v;
        EXPECT_EQ(saturate(-v), -saturate(v)) << v;
        previous = saturate(v);
    }
}

TEST(Filter, ZeroInGivesExactlyZeroForEveryTypeWhileTheOtherChannelIsLoud)
{
    for (const std::optional<FilterType> type : filterTypesAndNone())
    {
        Voice v = filterVoice(48000.0f, 1500.0f, 0.98f, 1.0f);
        const FilterSetup p = filterSetup(type, 0.35f);
        uint32_t rng = 1;
        for (int i = 0; i < 5000; ++i)
        {
            filterSample(v, p, 4.0f * (2.0f * nextUnit(rng) - 1.0f), 0);
            ASSERT_EQ(filterSample(v, p, 0.0f, 1), 0.0f) << "type " << type << " sample " << i;
        }
        for (float s : channelState(v, 1))
            ASSERT_EQ(s, 0.0f) << "type " << type;
    }
}

TEST(Filter, DriveStageSaturatesBeforeEveryType)
{
    struct Case { float drive, in, driven; };
    const Case cases[] = {
        { 0.0f, 3.0f, 1.0f },                       // the curve's knee
        { 0.0f, 10.0f, 172.0f / 171.0f },           // clamped at 4
        { 0.0f, -10.0f, -172.0f / 171.0f },
        { 1.0f, 0.25f, saturate(1.0f) / 2.0f },     // (1 + 3 drive) in, / (1 + drive) out
        { 0.5f, 0.4f, saturate(1.0f) / 1.5f },
    };
    for (const auto& c : cases)
    {
        Voice v = filterVoice(48000.0f, 1000.0f, 0.0f, c.drive);
        EXPECT_NEAR(settle(v, filterSetup(passThrough), c.in, 2000), c.driven, 1e-6f) << c.drive << " " << c.in;
    }
}

TEST(Filter, WarmthIsTwoOnePolesAtItsCorner)
{
    struct Case { float rate, warmth; };
    const Case cases[] = { { 44100.0f, 0.0f }, { 48000.0f, 0.35f }, { 48000.0f, 1.0f }, { 96000.0f, 1.0f } };
    for (const auto& c : cases)
    {
        Voice v = filterVoice(c.rate, 1000.0f, 0.0f, 0.0f);
        filterSample(v, filterSetup(passThrough, 0.7f), 0.0f, 0);  // a coefficient for another amount first

        const double corner = 14000.0 * std::pow(2.0, -2.6 * c.warmth);
        const double a = std::exp(-2.0 * M_PI * corner / c.rate);
        const FilterSetup p = filterSetup(passThrough, c.warmth);
        // Input 3 drives to exactly 1; from zero state the first stage gives 1 - a, then 1 - a^2.
        const double first = (1 - a) * (1 - a);
        const double stage1 = 1 - a * a;
        const double second = stage1 + (first - stage1) * a;
        EXPECT_NEAR(filterSample(v, p, 3.0f, 0), first, 2e-6) << c.rate << " " << c.warmth;
        EXPECT_NEAR(filterSample(v, p, 3.0f, 0), second, 2e-6) << c.rate << " " << c.warmth;
    }
    // About 2.3 kHz at full warmth: the first output lies within one hertz of the corner's.
    Voice v = filterVoice(48000.0f, 1000.0f, 0.0f, 0.0f);
    const double a = std::exp(-2.0 * M_PI * 2309.0 / 48000.0);
    EXPECT_NEAR(filterSample(v, filterSetup(passThrough, 1.0f), 3.0f, 0), (1 - a) * (1 - a), 5e-5);
}

TEST(Filter, DcResponseOfEachType)
{
    // Drive 0 and input 0.5 give k = saturate(0.5) into the filter; warmth passes DC unchanged.
    const float k = saturate(0.5f);
    struct Case { std::optional<FilterType> type; float res, out; };
    const Case cases[] = {
        { FilterType::ladder, 0.0f, saturate(k) },  // unity ladder gain after the input saturator
        { FilterType::diode, 0.0f, saturate(1.3f * k) },
        // the slow average cancels DC feedback
        { FilterType::diode, 0.5f, (1.0f + 0.35f * 1.8f) * saturate(1.3f * k) },
        { FilterType::scream, 0.0f, saturate(1.2f * k) },
        { FilterType::scream, 0.9f, saturate(1.2f * k) },
        { FilterType::sweep, 0.5f, 0.0f },  // band-pass
        { FilterType::comb, 0.0f, 0.6f * (k / 0.5f + k) },  // line settles at k / (1 - feedback)
        { FilterType::comb, 0.98f, 0.6f * (k / (1.0f - 0.9704f) + k) },
        { passThrough, 0.5f, k },
    };
    for (const auto& c : cases)
    {
        Voice v = filterVoice(48000.0f, 1000.0f, c.res, 0.0f);
        EXPECT_NEAR(settle(v, filterSetup(c.type), 0.5f, 100000), c.out, 2e-4f * std::max(1.0f, c.out))
            << "type " << c.type << " res " << c.res;
    }
}

TEST(Filter, LowPassTypesRejectHighFrequencies)
{
    // A tone at a quarter of the rate, well above a 200 Hz cutoff.
    for (FilterType type : { FilterType::ladder, FilterType::diode, FilterType::scream, FilterType::sweep })
    {
        Voice v = filterVoice(48000.0f, 200.0f, 0.2f, 0.0f);
        const FilterSetup p = filterSetup(type);
        const float tone[4] = { 0.0f, 0.5f, 0.0f, -0.5f };
        float peak = 0.0f;
        for (int i = 0; i < 48000; ++i)
        {
            const float y = filterSample(v, p, tone[i & 3], 0);
            if (i > 24000)
                peak = std::max(peak, std::fabs(y));
        }
        EXPECT_LT(peak, 0.01f) << "type " << type;
    }
}

TEST(Filter, ResonantTypesRingNearTheCutoff)
{
    // Zero crossings of the impulse response's ringing, after the first few periods. The feedback delay
    // and the diode's staggered stages pull the ring a little below the cutoff.
    for (FilterType type : { FilterType::ladder, FilterType::diode, FilterType::scream, FilterType::sweep })
        for (float cutoff : { 500.0f, 1000.0f, 4000.0f })
        {
            Voice v = filterVoice(48000.0f, cutoff, 0.9f, 0.0f);
            const FilterSetup p = filterSetup(type);
            const int start = static_cast<int>(3 * 48000 / cutoff);
            float previous = 0.0f;
            int first = -1, last = -1, crossings = 0;
            for (int i = 0; i < 48000 && crossings < 21; ++i)
            {
                const float y = filterSample(v, p, i == 0 ? 0.5f : 0.0f, 0);
                if (i > start && (previous < 0.0f) != (y < 0.0f))
                {
                    first = first < 0 ? i : first;
                    last = i;
                    ++crossings;
                }
                previous = y;
            }
            ASSERT_EQ(crossings, 21) << "type " << type << " cutoff " << cutoff;
            const float ring = 10.0f * 48000.0f / static_cast<float>(last - first);
            EXPECT_GT(ring, 0.8f * cutoff) << "type " << type << " cutoff " << cutoff;
            EXPECT_LT(ring, 1.05f * cutoff) << "type " << type << " cutoff " << cutoff;
        }
}

TEST(Filter, SkrikSaturatesItsBandIntegrator)
{
    // A sine at the cutoff at high resonance: the plain band-pass state grows to about the input / k,
    // the saturated one stays near the saturator's ceiling.
    float peaks[2] = {};
    const FilterType types[2] = { FilterType::scream, FilterType::sweep };
    for (int k = 0; k < 2; ++k)
    {
        Voice v = filterVoice(48000.0f, 1000.0f, 0.98f, 0.0f);
        const FilterSetup p = filterSetup(types[k]);
        for (int i = 0; i < 48000; ++i)
        {
            filterSample(v, p, std::sin(6.2831853f * 1000.0f * static_cast<float>(i) / 48000.0f), 0);
            peaks[k] = std::max(peaks[k], std::fabs(filterStages(v)[0][0]));
        }
    }
    EXPECT_LT(peaks[0], 2.5f);
    EXPECT_GT(peaks[1], 5.0f);
}

TEST(Filter, ResonanceScalesLadderOutput)
{
    // From zero state there is no feedback yet, so the first sample shows the output gain alone.
    struct Case { FilterType type; float gain; };
    const Case cases[] = { { FilterType::ladder, 2.96f }, { FilterType::diode, 1.0f + 0.35f * (3.6f * 0.98f) } };
    for (const auto& c : cases)
    {
        Voice plain = filterVoice(48000.0f, 5000.0f, 0.0f, 0.0f);
        Voice resonant = filterVoice(48000.0f, 5000.0f, 0.98f, 0.0f);
        const FilterSetup p = filterSetup(c.type);
        const float a = filterSample(plain, p, 0.3f, 0);
        const float b = filterSample(resonant, p, 0.3f, 0);
        ASSERT_NE(a, 0.0f);
        EXPECT_NEAR(b / a, c.gain, 1e-5f) << "type " << c.type;
    }
}

// The ladders' stages are one-poles with coefficient G: from zero state one input v leaves state
// 2 G v in the first stage and 2 G y in each later one, y the stage before's output. So one
// sample shows each stage's coefficient: "Stege" g / (1 + g) four times, "Diod" c / (1 + c) with
// c = g, 0.98 g, 0.9 g and 0.82 g.
TEST(Filter, LadderStagesHaveTheirCoefficients)
{
    struct Case { FilterType type; float scale[4]; float inputGain; };
    const Case cases[] = { { FilterType::ladder, { 1.0f, 1.0f, 1.0f, 1.0f }, 1.0f },
                           { FilterType::diode, { 1.0f, 0.98f, 0.9f, 0.82f }, 1.3f } };
    for (const Case& c : cases)
        for (const float cutoff : { 300.0f, 4000.0f, 15000.0f })
        {
            Voice v = filterVoice(48000.0f, cutoff, 0.0f, 0.0f);
            const float g = VoiceProbe::filterCoef(v);
            filterSample(v, filterSetup(c.type), 0.01f, 0);
            // Drive 0 and no feedback: the ladder's input is saturate(inputGain x saturate(x)).
            double y = saturate(c.inputGain * saturate(0.01f));
            for (int n = 0; n < 4; ++n)
            {
                const double G = c.scale[n] * g / (1.0 + c.scale[n] * g);
                y *= G;
                EXPECT_NEAR(filterStages(v)[0][n], 2.0 * y, 2.0 * y * 1e-5)
                    << "type " << c.type << ", cutoff " << cutoff << ", stage " << n;
            }
        }
}

TEST(Filter, CombDelayFollowsCutoff)
{
    struct Case { float rate, cutoff; int delay; };
    const Case cases[] = {
        { 48000.0f, 40.0f, 1200 },
        { 48000.0f, 10.0f, 1200 },      // cutoffs below 40 Hz act as 40
        { 96000.0f, 40.0f, 2047 },      // 2400 clamped to the line
        { 48000.0f, 21600.0f, 2 },      // 0.45 x rate: 2.22 samples
        { 44100.0f, 1000.0f, 44 },
        { 48000.0f, 1000.0f, 48 },
        { 48000.0f, 41.0f, 1170 },      // just above 40 Hz
        { 48000.0f, 39.0f, 1200 },      // just below
        { 96000.0f, 46.92f, 2046 },     // just inside the line
        { 96000.0f, 46.8f, 2047 },      // 2051 just outside
        { 48000.0f, 16000.0f, 3 },
        { 48000.0f, 30000.0f, 2 },      // 1.6 samples: at least 2
    };
    for (const auto& c : cases)
    {
        // The comb's output is 0.6 (in + delayed line); the warmth stage is linear, so the difference from
        // a pass-through voice is zero until the delayed impulse arrives.
        Voice comb = filterVoice(c.rate, c.cutoff, 0.5f, 0.0f);
        VoiceProbe::filterCoef(comb) = 0.1f;  // the delay comes from the cutoff, not the coefficient
        combWrite(comb)[0] = 2040;  // wraps around the line end
        Voice reference = comb;
        const FilterSetup combPatch = filterSetup(FilterType::comb);
        const FilterSetup plainPatch = filterSetup(passThrough);
        int arrival = -1;
        for (int i = 0; i < 2100 && arrival < 0; ++i)
        {
            const float x = i == 0 ? 0.5f : 0.0f;
            const float y = filterSample(comb, combPatch, x, 0);
            const float r = filterSample(reference, plainPatch, x, 0);
            if (std::fabs(y - 0.6f * r) > 1e-4f)
                arrival = i;
        }
        EXPECT_EQ(arrival, c.delay) << c.rate << " Hz, cutoff " << c.cutoff;
    }
}

TEST(Filter, TypeChangeKeepsSharedState)
{
    Voice v = filterVoice(48000.0f, 800.0f, 0.3f, 0.2f);
    settle(v, filterSetup(FilterType::ladder), 0.7f, 300);
    ASSERT_NE(filterStages(v)[0][0], 0.0f);
    ASSERT_NE(filterStages(v)[0][1], 0.0f);

    Voice cleared = v;
    for (float& s : filterStages(cleared)[0])
        s = 0.0f;
    const float carried = filterSample(v, filterSetup(FilterType::sweep), 0.7f, 0);
    const float fresh = filterSample(cleared, filterSetup(FilterType::sweep), 0.7f, 0);
    EXPECT_GT(std::fabs(carried - fresh), 1e-4f);
}

TEST(Filter, LoudInputStaysFiniteAndBoundedAndSilenceDecaysToZero)
{
    // Loud noise at the highest resonance and drive: ladders may self-oscillate near the top of the range,
    // but every output stays finite and bounded (the resonant band-pass peaks near 1.3 / (2 - 1.96 res)
    // times the driven input, about 16.5). No output or state is ever a denormal.
    for (FilterType type : allChoices<FilterType>())
        for (float cutoff : { 20.0f, 300.0f, 3000.0f, 21600.0f })
        {
            Voice v = filterVoice(48000.0f, cutoff, 0.98f, 1.0f);
            const FilterSetup p = filterSetup(type, 1.0f);
            uint32_t rng = 7;
            for (int i = 0; i < 96000; ++i)
            {
                const float y = filterSample(v, p, i < 48000 ? 8.0f * (2.0f * nextUnit(rng) - 1.0f) : 0.0f, 0);
                ASSERT_TRUE(std::isfinite(y) && std::fabs(y) < 20.0f && !isSubnormal(y))
                    << "type " << type << " cutoff " << cutoff << " sample " << i << ": " << y;
            }
            for (float s : channelState(v, 0))
                ASSERT_TRUE(std::isfinite(s) && !isSubnormal(s)) << "type " << type << " cutoff " << cutoff;
        }

    // Without self-oscillation, a long silence after a loud note brings every state to exactly 0.
    for (FilterType type : allChoices<FilterType>())
        for (float cutoff : { 300.0f, 3000.0f })
        {
            Voice v = filterVoice(48000.0f, cutoff, 0.5f, 1.0f);
            const FilterSetup p = filterSetup(type, 0.5f);
            uint32_t rng = 7;
            for (int i = 0; i < 48000; ++i)
                filterSample(v, p, 8.0f * (2.0f * nextUnit(rng) - 1.0f), 0);
            EXPECT_EQ(settle(v, p, 0.0f, 5 * 48000), 0.0f) << "type " << type << " cutoff " << cutoff;
            for (float s : channelState(v, 0))
                ASSERT_EQ(s, 0.0f) << "type " << type << " cutoff " << cutoff;
        }
}
