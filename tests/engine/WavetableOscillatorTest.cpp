#include "OscillatorStateProbe.h"
#include "PerSampleForms.h"
#include "AllocationCounter.h"
#include "ChoicePrinting.h"
#include "Random.h"
#include "SynthEngine.h"
#include "SyntheticWaveBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr float rate = 48000.0f;

// Twelve tables whose samples name where they come from: table x 1000 + level x 100 + frame,
// plus the position i / 1024 (all exact in single precision).
const WavetableBank& markedBank()
{
    static const WavetableBank bank = [] {
        WavetableBank b(12);
        for (int t = 0; t < 12; ++t)
        {
            b[t].data.resize(Wavetable::totalSize);
            for (int k = 0; k < Wavetable::totalSize; ++k)
            {
                const int level = k / Wavetable::levelSize;
                const int frame = (k / Wavetable::frameSize) % Wavetable::numFrames;
                const int i = k % Wavetable::frameSize;
                b[t].data[k] = static_cast<float>(t * 1000 + level * 100 + frame) + static_cast<float>(i) / 1024.0f;
            }
            b[t].layOutFramePairs();
        }
        return b;
    }();
    return bank;
}


// The oscillator as written out in its description, one copy after the other.
void referenceOscillator(const OscSettings& osc, const WavetableBank& bank, float frequency, float sampleRate,
                         float position, float warpAmount, float pitch, float level, float* phases, bool isB,
                         float& fmSource, float& left, float& right)
{
    if (!osc.on || level <= 0.001f)
        return;
    const Wavetable& table = bank[std::min(static_cast<size_t>(choiceIndex(osc.table)), bank.size() - 1)];
    const float f0 = frequency * std::exp2(((osc.fine * 0.01f + osc.semi) + pitch) / 12.0f + static_cast<float>(osc.oct));
    const int n = std::clamp(osc.uni, 1, 8);
    const WarpMode warp = osc.warp;
    const float x = 31.0f * position;
    const int c = std::min(static_cast<int>(x), 30);
    const float fr = x - static_cast<float>(c);
    float sumLeft = 0.0f;
    float sumRight = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float h = n == 1 ? 0.0f : 2.0f * static_cast<float>(i) / static_cast<float>(n - 1) - 1.0f;
        const float f = f0 * std::exp2(h * osc.detune * 0.5f / 12.0f);
        float p = phases[i] + f / sampleRate;
        if (p >= 1.0f)
            p -= 1.0f;
        phases[i] = p;

        float g = 1.0f;
        if (warp == WarpMode::bend)
        {
            const float e = 1.0f + 3.0f * (0.95f * warpAmount);
            p = p < 0.5f ? 0.5f * std::pow(2.0f * p, e) : 1.0f - 0.5f * std::pow((1.0f - p) * 2.0f, e);
        }
        else if (warp == WarpMode::sync)
        {
            g = 1.0f + 7.0f * warpAmount;
            const float q = g * p;
            p = q - std::floor(q);
        }
        else if (warp == WarpMode::mirror)
        {
            const float t = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
            p = (0.5f + 0.5f * (1.0f - warpAmount)) * t + 0.25f * warpAmount;
        }
        else if (warp == WarpMode::fm && !isB)
        {
            const float q = p + 0.3f * warpAmount * fmSource;
            p = q - std::floor(q);
        }

        // floor(log2(...)) exactly: the exponent of the number.
        const int mip = std::min(std::ilogb(std::max(g * f / 20.0f, 1.0f)), 9);
        const float u = p * 1024.0f;
        const int j = static_cast<int>(static_cast<long long>(std::floor(u)) & 1023);
        const int j1 = (j + 1) & 1023;
        const float fu = u - std::floor(u);
        const float* s0 = table.data.data() + mip * 32768 + c * 1024;
        const float* s1 = s0 + 1024;
        const float a = s0[j] + (s0[j1] - s0[j]) * fu;
        const float b = s1[j] + (s1[j1] - s1[j]) * fu;
        float s = a * (1.0f - fr) + b * fr;

        if (warp == WarpMode::fold)
            s = std::sin(1.57f * (1.0f + 4.0f * warpAmount) * s);
        else if (warp == WarpMode::crush)
        {
            const float steps = std::exp2(8.0f - 6.0f * warpAmount);
            s = std::round(steps * s) / steps;
        }
        if (isB && i == 0)
            fmSource = s;
        const float gain = i == 0 ? 1.0f : osc.blend;
        const float w = h * osc.width;
        sumLeft += (1.0f - w) * gain * s;
        sumRight += (1.0f + w) * gain * s;
    }
    left += level / std::sqrt(static_cast<float>(n)) * sumLeft;
    right += level / std::sqrt(static_cast<float>(n)) * sumRight;
}

std::unique_ptr<Voice> makeVoice(float frequency)
{
    auto voice = std::make_unique<Voice>(rate);
    VoiceProbe::frequency(*voice) = frequency;
    return voice;
}

// One oscillator rendered once; returns left and right.
std::pair<float, float> renderOnce(Voice& voice, const OscSettings& osc, const WavetableBank& bank, float position,
                                   float warpAmount, float pitch, float level, bool isB = false,
                                   VectorWidth width = widestVectorWidth())
{
    float left = 0.0f;
    float right = 0.0f;
    renderOscillatorSample(voice, osc, bank, position, warpAmount, pitch, level, isB, left, right, width);
    return { left, right };
}
}

// Both oscillators of a voice, sample by sample as the voice calls them, against the written-out
// reference: every warp mode, several unison counts, modulated values that move every 16 samples
// over frame edges, mip levels and levels up to 1.5, a glide, steps of more than a cycle and a
// change of settings midway. The arithmetic is the same, so results are exact, except for the sine
// of "Vik" and the power of "Böj", which the oscillator approximates within a few units in the last
// place: there the outputs agree within 1e-5. The phases are exact in every mode.
TEST(WavetableOscillator, MatchesTheWrittenOutOscillatorSampleBySample)
{
    const float positions[] = { 0.0f, 1.0f, 0.5f, 1.0f / 31.0f, 30.0f / 31.0f, 0.123f, 0.999f, 0.75f };
    const float amounts[] = { 0.0f, 1.0f, 0.37f, 0.5f, 0.91f, 0.05f };
    const float pitches[] = { 0.0f, -30.0f, 12.0f, 40.5f, -7.25f, 24.0f, 115.0f, 3.0f };  // 115: steps beyond a cycle
    const float levels[] = { 0.8f, 1.5f, 0.0011f, 0.001f, 0.3f };
    const int uniCounts[] = { 1, 2, 5, 8 };

    for (const VectorWidth width : availableVectorWidths())
        for (const WarpMode mode : allChoices<WarpMode>())
            for (const int uni : uniCounts)
            {
                SCOPED_TRACE(testing::Message() << "lanes " << vectorLanes(width)
                                                << " mode " << mode << " uni " << uni);
                OscSettings a;
                a.warp = mode;
                a.uni = uni;
                a.detune = 0.35f;
                a.blend = 0.7f;
                a.width = 0.8f;
                a.oct = -1;
                a.semi = 5.0f;
                a.fine = 13.0f;
                OscSettings b = a;
                b.table = BankTable::vokal;
                b.uni = 9 - uni;
                b.oct = 1;
                b.fine = -40.0f;

                auto voice = makeVoice(110.0f);
                float refA[8], refB[8];
                uint32_t seed = 0x1234567u + static_cast<uint32_t>(choiceIndex(mode) * 31 + uni);
                for (int i = 0; i < 8; ++i)
                {
                    phasesA(*voice)[i] = refA[i] = nextUnit(seed);
                    phasesB(*voice)[i] = refB[i] = nextUnit(seed);
                }
                float refFm = 0.0f;
                float frequency = 110.0f;
                const bool approximated = mode == WarpMode::bend || mode == WarpMode::fold;
                const float tolerance = approximated ? 1e-5f : 0.0f;
                auto near = [tolerance](float x, float y) {
                    return std::fabs(x - y) <= tolerance * std::max(1.0f, std::fabs(y));
                };
                bool same = true;

                for (int s = 0; s < 2400 && same; ++s)
                {
                    const int tick = s / modulationTick;
                    if (s == 1136)
                    {
                        a.uni = 9 - uni;  // settings changed right after steps beyond a cycle
                        a.detune = 1.0f;
                        b.table = BankTable::analog;
                        b.width = 0.0f;
                    }
                    if (s >= 400 && s < 700)
                        frequency += (330.0f - frequency) * 0.01f;  // glide: a new frequency every sample
                    float pitch = pitches[tick % 8];
                    if (mode == WarpMode::bend && pitch > 40.0f)
                        pitch = 20.0f;  // the bend's formula needs phases within one cycle
                    const float posA = positions[tick % 8];
                    const float posB = positions[(tick + 3) % 8];
                    const float amount = amounts[tick % 6];
                    const float levelA = levels[tick % 5];
                    const float levelB = levels[(tick + 2) % 5];

                    VoiceProbe::frequency(*voice) = frequency;
                    float left = 0.0f, right = 0.0f, refLeft = 0.0f, refRight = 0.0f;
                    renderOscillatorSample(*voice, a, waveBank(), posA, amount, pitch, levelA, false, left, right,
                                           width);
                    renderOscillatorSample(*voice, b, waveBank(), posB, amount, -pitch, levelB, true, left, right,
                                           width);
                    referenceOscillator(a, waveBank(), frequency, rate, posA, amount, pitch, levelA, refA, false, refFm,
                                        refLeft, refRight);
                    referenceOscillator(b, waveBank(), frequency, rate, posB, amount, -pitch, levelB, refB, true, refFm,
                                        refLeft, refRight);

                    same = near(left, refLeft) && near(right, refRight) && near(fmSource(*voice), refFm);
                    for (int i = 0; i < 8; ++i)
                        same = same && phasesA(*voice)[i] == refA[i] && phasesB(*voice)[i] == refB[i];
                    EXPECT_TRUE(same) << "sample " << s << ": " << left << " / " << refLeft << ", " << right << " / "
                                       << refRight;
                }
            }
}

// The values the oscillator holds follow each input alone: once a sound has run, one input changes
// while the others stay, and the oscillator goes on matching the written-out one exactly (a value
// left as it was made from the old input would differ). "Sync" and "Spegel" are exact; every
// sample of the marked bank names its table, level and frame.
TEST(WavetableOscillator, HeldValuesFollowEachInputAlone)
{
    struct Inputs
    {
        float position = 0.4f, amount = 0.5f, pitch = 0.0f, level = 0.7f, frequency = 220.0f;
    };
    struct Change
    {
        const char* name;
        void (*apply)(OscSettings&, Inputs&);
    };
    const Change changes[] = {
        { "position within a frame", [](OscSettings&, Inputs& in) { in.position = 0.401f; } },
        { "position to another frame", [](OscSettings&, Inputs& in) { in.position = 0.6f; } },
        { "warp amount", [](OscSettings&, Inputs& in) { in.amount = 0.9f; } },
        { "pitch", [](OscSettings&, Inputs& in) { in.pitch = 7.0f; } },
        { "level", [](OscSettings&, Inputs& in) { in.level = 1.2f; } },
        { "voice frequency", [](OscSettings&, Inputs& in) { in.frequency = 440.0f; } },
        { "octave", [](OscSettings& o, Inputs&) { o.oct = -1; } },
        { "semitones", [](OscSettings& o, Inputs&) { o.semi = 5.0f; } },
        { "fine tune", [](OscSettings& o, Inputs&) { o.fine = 30.0f; } },
        { "unison count", [](OscSettings& o, Inputs&) { o.uni = 3; } },
        { "detune", [](OscSettings& o, Inputs&) { o.detune = 0.8f; } },
        { "blend", [](OscSettings& o, Inputs&) { o.blend = 0.2f; } },
        { "width", [](OscSettings& o, Inputs&) { o.width = 1.0f; } },
        { "warp mode", [](OscSettings& o, Inputs&) { o.warp = WarpMode::mirror; } },
        { "table", [](OscSettings& o, Inputs&) { o.table = BankTable::metall; } },
    };

    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.name);
        OscSettings osc;
        osc.uni = 8;
        osc.detune = 0.4f;
        osc.warp = WarpMode::sync;
        Inputs in;
        auto voice = makeVoice(in.frequency);
        float refPhases[8];
        uint32_t seed = 0x5EED1u;
        for (float& p : refPhases)
            p = nextUnit(seed);
        std::copy(refPhases, refPhases + 8, phasesA(*voice));
        float refFm = 0.0f;
        bool same = true;
        for (int s = 0; s < 16 * modulationTick && same; ++s)
        {
            if (s == 2 * modulationTick)
                change.apply(osc, in);
            VoiceProbe::frequency(*voice) = in.frequency;
            float left = 0.0f, right = 0.0f, refLeft = 0.0f, refRight = 0.0f;
            renderOscillatorSample(*voice, osc, markedBank(), in.position, in.amount, in.pitch, in.level, false, left,
                                   right);
            referenceOscillator(osc, markedBank(), in.frequency, rate, in.position, in.amount, in.pitch, in.level,
                                refPhases, false, refFm, refLeft, refRight);
            same = left == refLeft && right == refRight;
            EXPECT_TRUE(same) << "sample " << s << ": " << left << " / " << refLeft << ", " << right << " / "
                              << refRight;
        }
    }
}

TEST(WavetableOscillator, LevelAtTheThresholdIsSilentAndHoldsThePhases)
{
    OscSettings osc;
    osc.uni = 3;
    auto voice = makeVoice(220.0f);
    for (float& p : phasesA(*voice))
        p = 0.25f;

    EXPECT_EQ(renderOnce(*voice, osc, waveBank(), 0.0f, 0.0f, 0.0f, 0.001f), std::make_pair(0.0f, 0.0f));
    osc.on = false;
    EXPECT_EQ(renderOnce(*voice, osc, waveBank(), 0.0f, 0.0f, 0.0f, 1.0f), std::make_pair(0.0f, 0.0f));
    for (float p : phasesA(*voice))
        EXPECT_EQ(p, 0.25f);

    osc.on = true;
    EXPECT_NE(renderOnce(*voice, osc, waveBank(), 0.0f, 0.0f, 0.0f, 0.0011f).first, 0.0f);
    EXPECT_EQ(phasesA(*voice)[1], 0.25f + 220.0f / rate);  // the centre copy, not detuned
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(phasesA(*voice)[i], 0.25f);  // copies beyond the count keep their phases
}

TEST(WavetableOscillator, UnisonCountIsClampedToOneToEight)
{
    struct Case { int uni; int plays; };
    const Case cases[] = { { 0, 1 }, { -4, 1 }, { 1, 1 }, { 2, 2 }, { 8, 8 }, { 9, 8 }, { 12, 8 } };
    for (const Case& c : cases)
    {
        OscSettings asked, clamped;
        asked.uni = c.uni;
        clamped.uni = c.plays;
        auto first = makeVoice(300.0f);
        auto second = makeVoice(300.0f);
        for (int s = 0; s < 64; ++s)
            EXPECT_EQ(renderOnce(*first, asked, waveBank(), 0.3f, 0.0f, 0.0f, 0.9f),
                      renderOnce(*second, clamped, waveBank(), 0.3f, 0.0f, 0.0f, 0.9f));
        int moved = 0;
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ(phasesA(*first)[i], phasesA(*second)[i]);
            moved += phasesA(*first)[i] != 0.0f ? 1 : 0;
        }
        EXPECT_EQ(moved, c.plays) << "uni " << c.uni;
    }
}

// One copy is centred and has gain 1 whatever the blend: level x s on both sides.
TEST(WavetableOscillator, SingleCopyIsCentredAtFullGain)
{
    OscSettings osc;
    osc.blend = 0.0f;
    osc.width = 1.0f;
    osc.detune = 1.0f;
    auto voice = makeVoice(375.0f);                  // a step of exactly 1/128 cycle, level 4
    phasesA(*voice)[0] = 0.5f - 1.0f / 128.0f;       // advances to 0.5: frame 0, sample 512
    const auto out = renderOnce(*voice, osc, markedBank(), 0.0f, 0.0f, 0.0f, 0.5f);
    EXPECT_EQ(out.first, out.second);
    EXPECT_EQ(out.first, 0.5f * 400.5f);
}

// Eight copies at full width: copy 0 lies hard left at twice its sample, copy 7 hard right.
TEST(WavetableOscillator, FullWidthPutsTheOuterCopiesOnOneSideEach)
{
    for (const VectorWidth width : availableVectorWidths())
    {
        OscSettings osc;
        osc.uni = 8;
        osc.width = 1.0f;
        osc.detune = 0.0f;
        osc.blend = 0.0f;  // only copy 0 is heard
        auto voice = makeVoice(375.0f);
        for (float& p : phasesA(*voice))
            p = 0.25f;
        const float scale = 0.8f / std::sqrt(8.0f);
        const float sample = 400.0f + 0.2578125f;  // level 4, frame 0, phase 0.25 + 1/128
        auto out = renderOnce(*voice, osc, markedBank(), 0.0f, 0.0f, 0.0f, 0.8f, false, width);
        EXPECT_FLOAT_EQ(out.first, scale * (2.0f * sample));
        EXPECT_EQ(out.second, 0.0f);

        // With every copy at gain 1 the sides balance: the spread sums to zero.
        osc.blend = 1.0f;
        auto balanced = makeVoice(375.0f);
        for (float& p : phasesA(*balanced))
            p = 0.25f;
        out = renderOnce(*balanced, osc, markedBank(), 0.0f, 0.0f, 0.0f, 0.8f);
        EXPECT_NEAR(out.first, scale * 8.0f * sample, 1e-2f);
        EXPECT_NEAR(out.second, scale * 8.0f * sample, 1e-2f);
    }
}

// The marked bank shows which table, level and frame a single copy read.
TEST(WavetableOscillator, ReadsTheTableFrameAndLevelTheInputsSelect)
{
    struct Case { BankTable table; float position; float frequency; WarpMode warp; float amount; float expected; };
    const Case cases[] = {
        { BankTable::metall, 0.0f, 30.0f, WarpMode::none, 0.0f, 3000.0f },    // position 0: frame 0 alone
        { BankTable::metall, 1.0f, 30.0f, WarpMode::none, 0.0f, 3031.0f },    // position 1: frame 31 alone
        { BankTable::analog, 0.0f, 39.9f, WarpMode::none, 0.0f, 0.0f },       // below 40 Hz: level 0
        { BankTable::analog, 0.0f, 40.0f, WarpMode::none, 0.0f, 100.0f },     // 40 Hz up to just below 80 Hz: level 1
        { BankTable::analog, 0.0f, 79.99f, WarpMode::none, 0.0f, 100.0f },
        { BankTable::analog, 0.0f, 80.0f, WarpMode::none, 0.0f, 200.0f },
        { BankTable::analog, 0.0f, 5119.0f, WarpMode::none, 0.0f, 700.0f },
        { BankTable::analog, 0.0f, 5120.0f, WarpMode::none, 0.0f, 800.0f },   // a single sine from 5120 Hz on
        { BankTable::analog, 0.0f, 10240.0f, WarpMode::none, 0.0f, 900.0f },
        { BankTable::analog, 0.0f, 20000.0f, WarpMode::none, 0.0f, 900.0f },
        { BankTable::analog, 0.0f, 30000.0f, WarpMode::none, 0.0f, 900.0f },  // level 10 by the rule, at most 9
        { BankTable::bit, 0.0f, 30.0f, WarpMode::none, 0.0f, 11000.0f },      // the last and first tables are their own
        { BankTable::analog, 0.0f, 30.0f, WarpMode::none, 0.0f, 0.0f },
        { BankTable::analog, 0.0f, 40.0f, WarpMode::sync, 1.0f, 400.0f },     // "Sync" at 1 chooses the level for 8 x F
    };
    for (const VectorWidth width : availableVectorWidths())
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "lanes " << vectorLanes(width)
                                            << " table " << c.table << " frequency " << c.frequency);
            OscSettings osc;
            osc.table = c.table;
            osc.warp = c.warp;
            auto voice = makeVoice(c.frequency);
            const float s = renderOnce(*voice, osc, markedBank(), c.position, c.amount, 0.0f, 1.0f, false, width).first;
            EXPECT_EQ(std::floor(s), c.expected);
        }
}

// "FM" changes nothing on oscillator B; on A it hears what B stored, 0 in a new voice.
TEST(WavetableOscillator, FmWarpReadsOnlyWhatOscillatorBStored)
{
    OscSettings fm, plain;
    fm.warp = WarpMode::fm;
    fm.uni = plain.uni = 3;
    auto withFm = makeVoice(150.0f);
    auto without = makeVoice(150.0f);
    for (int s = 0; s < 200; ++s)
    {
        EXPECT_EQ(renderOnce(*withFm, fm, waveBank(), 0.4f, 1.0f, 0.0f, 0.8f, true),
                  renderOnce(*without, plain, waveBank(), 0.4f, 1.0f, 0.0f, 0.8f, true));
        EXPECT_EQ(fmSource(*withFm), fmSource(*without));
    }

    auto fresh = makeVoice(150.0f);
    auto reference = makeVoice(150.0f);
    EXPECT_EQ(renderOnce(*fresh, fm, waveBank(), 0.4f, 1.0f, 0.0f, 0.8f),
              renderOnce(*reference, plain, waveBank(), 0.4f, 1.0f, 0.0f, 0.8f));

    fmSource(*fresh) = 0.5f;  // B silent since: the last stored value stays in force
    EXPECT_NE(renderOnce(*fresh, fm, waveBank(), 0.4f, 1.0f, 0.0f, 0.8f),
              renderOnce(*reference, plain, waveBank(), 0.4f, 1.0f, 0.0f, 0.8f));
    EXPECT_EQ(fmSource(*fresh), 0.5f);
}

// A step of a cycle or more is reduced by one cycle per sample only; reads still wrap.
TEST(WavetableOscillator, StepsOfMoreThanACycleLeaveThePhaseAboveOne)
{
    OscSettings osc;
    auto voice = makeVoice(1.25f * rate);
    for (int s = 1; s <= 12; ++s)
    {
        const auto out = renderOnce(*voice, osc, markedBank(), 0.0f, 0.0f, 0.0f, 1.0f);
        EXPECT_NEAR(phasesA(*voice)[0], 0.25f * static_cast<float>(s), 1e-5f);
        EXPECT_GE(out.first, 900.0f);  // level 9, frame 0
        EXPECT_LT(out.first, 1000.0f);
    }
}

// Odd inputs never read outside the table and never give NaN.
TEST(WavetableOscillator, ExtremeInputsStayFinite)
{
    struct Case { float frequency; float position; float amount; float pitch; float level; float phase; };
    const Case cases[] = {
        { 440.0f, 1.0f, 1.0f, 0.0f, 1.5f, 1.0f },         // phase exactly 1, position 1, level 1.5
        { 440.0f, 0.5f, 0.5f, 1.0e6f, 1.0f, 0.0f },        // a pitch far above any table
        { 440.0f, 0.5f, 0.5f, -1.0e6f, 1.0f, 0.3f },       // and far below
        { 12000.0f, 0.2f, 0.8f, 48.0f, 1.0f, 0.7f },       // several cycles per sample
        { 0.0f, 0.2f, 0.8f, 2000.0f, 1.0f, 0.1f },         // zero times an endless ratio
        { 1.0e30f, 0.9f, 0.3f, 10.0f, 1.0f, 0.5f },        // an absurd frequency
        { 440.0f, -0.5f, -1.0f, 0.0f, 1.0f, -0.25f },      // values below their ranges
        { 440.0f, 1.5f, 2.0f, 0.0f, 3.0f, 7.5f },          // and above
    };
    for (const VectorWidth width : availableVectorWidths())
        for (const WarpMode mode : allChoices<WarpMode>())
            for (const Case& c : cases)
            {
                SCOPED_TRACE(testing::Message() << "lanes " << vectorLanes(width)
                                                << " mode " << mode << " frequency "
                                                << c.frequency << " pitch " << c.pitch);
                OscSettings osc;
                osc.warp = mode;
                osc.uni = 8;
                osc.detune = 1.0f;
                auto voice = makeVoice(c.frequency);
                for (float& p : phasesA(*voice))
                    p = c.phase;
                bool finite = true;
                for (int s = 0; s < 3000; ++s)
                {
                    fmSource(*voice) = 0.9f;
                    const auto out =
                        renderOnce(*voice, osc, waveBank(), c.position, c.amount, c.pitch, c.level, false, width);
                    finite = finite && std::isfinite(out.first) && std::isfinite(out.second);
                }
                EXPECT_TRUE(finite);
                for (float p : phasesA(*voice))
                    EXPECT_TRUE(std::isfinite(p));
            }
}

TEST(WavetableOscillator, RendersWithoutAllocating)
{
    OscSettings a, b;
    a.uni = 8;
    a.warp = WarpMode::sync;
    b.uni = 5;
    b.warp = WarpMode::crush;
    auto voice = makeVoice(220.0f);
    const WavetableBank& bank = waveBank();  // built before counting
    alloccount::Scope scope;
    for (int s = 0; s < 512; ++s)
    {
        float left = 0.0f, right = 0.0f;
        const float moved = 0.001f * static_cast<float>(s / modulationTick);
        VoiceProbe::frequency(*voice) = 220.0f + static_cast<float>(s);
        renderOscillatorSample(*voice, a, bank, 0.2f + moved, 0.5f, moved, 0.8f, false, left, right);
        renderOscillatorSample(*voice, b, bank, 0.7f - moved, 0.5f, moved, 0.8f, true, left, right);
    }
    EXPECT_EQ(scope.allocations(), 0u);
}
