#include "EffectChainProbe.h"
#include "EnvelopeProbe.h"
#include "FilterStateProbe.h"
#include "LfoProbe.h"
#include "OscillatorStateProbe.h"
#include "SynthEngineProbe.h"
#include "PerSampleForms.h"
#include "AllocationCounter.h"
#include "ChoicePrinting.h"
#include "SynthEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <xmmintrin.h>

namespace
{
// A bank of twelve silent tables: enough for the voice loop to run its stages.
const WavetableBank& silentBank()
{
    static const WavetableBank bank = [] {
        WavetableBank b(12);
        for (auto& t : b)
        {
            t.data.assign(Wavetable::totalSize, 0.0f);
            t.layOutFramePairs();
        }
        return b;
    }();
    return bank;
}

// A patch whose only sound is the sub sine, so levels are easy to predict.
Patch subOnlyPatch()
{
    Patch p;
    p.oscA.on = false;
    p.oscA.level = 0.0f;
    p.sub = 1.0f;
    p.filterOn = false;
    return p;
}

struct Rendered
{
    std::vector<float> left, right;
};

Rendered renderSamples(SynthEngine& engine, const Patch& patch, int count)
{
    Rendered r{ std::vector<float>(count), std::vector<float>(count) };
    engine.renderBlock(patch, 120.0f, 0.0, r.left.data(), r.right.data(), count);
    return r;
}
}

TEST(SynthEngine, PrepareSizesLinesFromSinglePrecisionProducts)
{
    // 2.1 x 48000 and 2.1 x 44100 lie just below whole numbers in single precision and are
    // truncated: each echo line is one sample short of 2.1 seconds.
    struct Case { float rate; size_t echo, reverb, chorus; };
    const Case cases[] = {
        { 48000.0f, 100800 - 1, 9608, 2400 },
        { 44100.0f, 92610 - 1, 8828, 2205 },
    };
    for (const auto& c : cases)
    {
        SynthEngine engine;
        engine.prepare(c.rate, &silentBank());
        EXPECT_EQ(delayLines(engine)[0].size(), c.echo);
        EXPECT_EQ(delayLines(engine)[1].size(), c.echo);
        for (const auto& line : reverbLines(engine))
            EXPECT_EQ(line.size(), c.reverb);
        EXPECT_EQ(chorusLine(engine).size(), c.chorus);
        for (const auto& v : SynthEngineProbe::voices(engine))
        {
            ASSERT_NE(v, nullptr);
            EXPECT_FALSE(v->isSounding());
            EXPECT_EQ(VoiceProbe::sampleRate(*v), c.rate);
            EXPECT_EQ(VoiceProbe::rngState(*v), 0x92D68CA2u);
        }
    }
}

TEST(SynthEngine, LowerRatePrepareKeepsWriteIndicesInsideTheLines)
{
    SynthEngine engine;
    engine.prepare(96000.0f, &silentBank());
    effectState(engine).delayWrite = static_cast<int>(delayLines(engine)[0].size()) - 1;
    effectState(engine).chorusWrite = static_cast<int>(chorusLine(engine).size()) - 1;
    for (int i = 0; i < 8; ++i)
        effectState(engine).reverbWrite[i] = static_cast<int>(reverbLines(engine)[i].size()) - 1;
    engine.prepare(22050.0f, &silentBank());
    EXPECT_LT(static_cast<size_t>(effectState(engine).delayWrite), delayLines(engine)[0].size());
    EXPECT_LT(static_cast<size_t>(effectState(engine).chorusWrite), chorusLine(engine).size());
    for (int i = 0; i < 8; ++i)
        EXPECT_LT(static_cast<size_t>(effectState(engine).reverbWrite[i]), reverbLines(engine)[i].size());
}

TEST(SynthEngine, SilentEngineWritesZerosOverWhateverWasThere)
{
    SynthEngine engine;
    engine.prepare(48000.0f, &silentBank());
    std::vector<float> l(64, 5.0f), r(64, -5.0f);
    engine.renderBlock(Patch{}, 120.0f, 0.0, l.data(), r.data(), 64);
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(l[i], 0.0f);
        EXPECT_EQ(r[i], 0.0f);
    }
}

TEST(SynthEngine, RenderingAllocatesNothing)
{
    SynthEngine engine;
    engine.prepare(48000.0f, &silentBank());
    Patch p = subOnlyPatch();
    for (int n = 0; n < 8; ++n)
        SynthEngineProbe::voice(engine, n).startNote(p, 48 + n, 0.9f, 0.0f);
    std::vector<float> l(512), r(512);
    alloccount::Scope scope;
    engine.renderBlock(p, 120.0f, 0.0, l.data(), r.data(), 512);
    EXPECT_EQ(scope.allocations(), 0u);
}

TEST(Voice, AttackIsLinearAndReachesOneAfterItsTime)
{
    Voice v(1000.0f);
    Patch p = subOnlyPatch();
    p.env[0] = EnvSettings{ 0.01f, 1.0f, 0.5f, 0.1f };  // 10 samples of attack
    v.startNote(p, 60, 1.0f, 0.0f);
    std::vector<float> l(20), r(20);
    for (int i = 0; i < 9; ++i)
    {
        renderVoice(v, p, silentBank(), 120.0f, 0.0, 0.0f, l.data(), r.data(), 1);
        EXPECT_NEAR(envelopeOf(v, 0).value(), 0.1f * static_cast<float>(i + 1), 1e-5f);
        EXPECT_EQ(envelopeOf(v, 0).state(), envAttack);
    }
    renderVoice(v, p, silentBank(), 120.0f, 0.0, 0.0f, l.data(), r.data(), 1);
    EXPECT_EQ(envelopeOf(v, 0).value(), 1.0f);
    EXPECT_EQ(envelopeOf(v, 0).state(), envDecay);
}

TEST(Voice, DecayAndReleaseCoverNinetyNinePercentInTheirTime)
{
    const float rate = 48000.0f;
    Voice v(rate);
    Patch p = subOnlyPatch();
    p.env[0] = EnvSettings{ 0.001f, 0.1f, 0.5f, 0.2f };
    v.startNote(p, 60, 1.0f, 0.0f);
    std::vector<float> l(48000), r(48000);
    // Attack of about 48 samples (float steps may need one more), then 0.1 s of decay.
    int attackSamples = 0;
    while (envelopeOf(v, 0).state() == envAttack && attackSamples < 60)
    {
        renderVoice(v, p, silentBank(), 120.0f, 0.0, 0.0f, l.data(), r.data(), 1);
        ++attackSamples;
    }
    ASSERT_EQ(envelopeOf(v, 0).state(), envDecay);
    EXPECT_LE(attackSamples, 49);
    renderVoice(v, p, silentBank(), 120.0f, 0.0, 0.0f, l.data(), r.data(), 4800);
    const float decayed = (envelopeOf(v, 0).value() - 0.5f) / 0.5f;
    EXPECT_NEAR(decayed, std::exp(-4.6f), 1e-3f);

    v.releaseNote(60);
    const float before = envelopeOf(v, 0).value();
    renderVoice(v, p, silentBank(), 120.0f, 0.0, 0.0f, l.data(), r.data(), 9600);
    EXPECT_NEAR(envelopeOf(v, 0).value() / before, std::exp(-4.6f), 1e-3f);
}

// One envelope step on each side of its edges: the one-sample floor of every time, the end of the
// attack at 1 and the end of the release below 0.00001; for each of the three envelopes.
TEST(Voice, EnvelopeStepOnBothSidesOfItsEdges)
{
    const float rate = 1000.0f;
    const float threshold = 0.00001f;
    const float releaseStep = std::exp(-4.6f / (0.1f * rate));
    struct Case { const char* what; int state; float value, time; };
    const Case cases[] = {
        { "attack under one sample", 1, 0.0f, 0.0009f },
        { "attack over one sample", 1, 0.0f, 0.0011f },
        { "attack reaching 1", 1, 0.5f, 0.002f },
        { "attack just short of 1", 1, 0.49f, 0.002f },
        { "decay under one sample", 2, 1.0f, 0.0009f },
        { "decay over one sample", 2, 1.0f, 0.0011f },
        { "release under one sample", 4, 0.5f, 0.0009f },
        { "release over one sample", 4, 0.5f, 0.0011f },
        { "release ending just below the threshold", 4, threshold / releaseStep * 0.999f, 0.1f },
        { "release staying just above the threshold", 4, threshold / releaseStep * 1.001f, 0.1f },
    };
    const float sustain = 0.5f;
    for (int n = 0; n < 3; ++n)
        for (const auto& c : cases)
        {
            Voice v(rate);
            Patch p = subOnlyPatch();
            p.sub = 0.0f;
            for (int e = 0; e < 3; ++e)
            {
                p.env[e] = EnvSettings{ 1.0f, 1.0f, 1.0f, 1.0f };  // the others hold at 1
                EnvelopeProbe::seed(envelopeOf(v, e), envDecay, 1.0f);
            }
            p.env[n] = EnvSettings{ c.time, c.time, sustain, c.time };
            VoiceProbe::gate(v) = true;
            EnvelopeProbe::seed(envelopeOf(v, n), c.state, c.value);
            std::vector<float> l(1), r(1);
            renderVoice(v, p, silentBank(), 120.0f, 0.0, 0.0f, l.data(), r.data(), 1);

            const float samples = std::max(c.time * rate, 1.0f);
            float value = c.value;
            int state = c.state;
            if (state == 1)
            {
                value += 1.0f / samples;
                if (value >= 1.0f)
                {
                    value = 1.0f;
                    state = 2;
                }
            }
            else if (state == 2)
                value = sustain + (value - sustain) * std::exp(-4.6f / samples);
            else
            {
                value *= std::exp(-4.6f / samples);
                if (value < threshold)
                {
                    value = 0.0f;
                    state = 0;
                }
            }
            EXPECT_EQ(envelopeOf(v, n).state(), state) << "envelope " << n << ": " << c.what;
            EXPECT_NEAR(envelopeOf(v, n).value(), value, 1e-6f * std::max(value, threshold))
                << "envelope " << n << ": " << c.what;
        }
}

TEST(Voice, ReleaseEndSilencesTheVoiceMidStretch)
{
    SynthEngine engine;
    engine.prepare(48000.0f, &silentBank());
    Patch p = subOnlyPatch();
    p.env[0] = EnvSettings{ 0.001f, 0.005f, 1.0f, 0.005f };
    Voice& v = SynthEngineProbe::voice(engine, 0);
    v.startNote(p, 69, 1.0f, 0.0f);
    renderSamples(engine, p, 480);
    v.releaseNote(69);

    const Rendered r = renderSamples(engine, p, 4800);
    EXPECT_EQ(envelopeOf(v, 0).state(), envOff);
    EXPECT_EQ(envelopeOf(v, 0).value(), 0.0f);
    int lastSound = -1;
    for (int i = 0; i < 4800; ++i)
        if (r.left[i] != 0.0f)
            lastSound = i;
    EXPECT_GT(lastSound, 0);
    EXPECT_LT(lastSound, 4000);

    const int counter = VoiceProbe::sampleCounter(v);
    const Rendered after = renderSamples(engine, p, 256);
    EXPECT_EQ(VoiceProbe::sampleCounter(v), counter);  // skipped entirely
    for (float s : after.left)
        EXPECT_EQ(s, 0.0f);
}

TEST(Voice, RetriggerKeepsTheEnvelopeLevel)
{
    Voice v;
    Patch p = subOnlyPatch();
    v.startNote(p, 60, 1.0f, 0.0f);
    EnvelopeProbe::seed(envelopeOf(v, 0), envRelease, 0.4f);
    v.startNote(p, 62, 1.0f, 0.0f);
    EXPECT_EQ(envelopeOf(v, 0).value(), 0.4f);
    EXPECT_EQ(envelopeOf(v, 0).state(), envAttack);
    EXPECT_EQ(envelopeOf(v, 2).state(), envAttack);
}

// Glide: the frequency starts at the previous note's and closes on the target by the factor
// 1 - exp(-1 / (glide x rate)) per sample, that is target + (from - target) x exp(-n / (glide x
// rate)) after n samples, checked over three time constants; within a time constant of a fast
// glide, and over seconds of a slow one.
TEST(Voice, GlideClosesOnTheTargetExponentially)
{
    struct Case { float glide, rate, from; int note; };
    const Case cases[] = {
        { 0.1f, 48000.0f, 220.0f, 69 },   // up an octave
        { 0.5f, 44100.0f, 1000.0f, 30 },  // down, slowly
        { 0.01f, 96000.0f, 30.0f, 100 },  // far up, fast
        { 0.02f, 48000.0f, 440.0f, 70 },  // a semitone
    };
    for (const auto& c : cases)
    {
        Patch p = subOnlyPatch();
        p.glide = c.glide;
        p.env[0] = EnvSettings{ 0.001f, 5.0f, 1.0f, 1.0f };
        Voice v(c.rate);
        v.startNote(p, c.note, 1.0f, c.from);
        ASSERT_EQ(VoiceProbe::frequency(v), c.from);

        const double target = 440.0 * std::pow(2.0, (c.note - 69) / 12.0);
        const double tau = static_cast<double>(c.glide) * c.rate;
        const double distance = std::fabs(c.from - target);
        std::vector<float> l(1024), r(1024);
        int done = 0;
        for (const int n : { 1, 10, static_cast<int>(tau / 2), static_cast<int>(tau), static_cast<int>(3 * tau) })
        {
            for (; done < n; done += std::min(1024, n - done))
                renderVoice(v, p, silentBank(), 120.0f, 0.0, 0.0f, l.data(), r.data(), std::min(1024, n - done));
            const double expected = target + (c.from - target) * std::exp(-n / tau);
            EXPECT_NEAR(VoiceProbe::frequency(v), expected, 2e-5 * distance)
                << "glide " << c.glide << " s, sample " << n;
        }
    }

    // Without glide, or without a previous note, the note starts at its own pitch.
    Patch p = subOnlyPatch();
    Voice still;
    still.startNote(p, 69, 1.0f, 220.0f);
    EXPECT_FLOAT_EQ(VoiceProbe::frequency(still), 440.0f);
    p.glide = 0.1f;
    Voice first;
    first.startNote(p, 57, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(VoiceProbe::frequency(first), 220.0f);
}

TEST(Voice, PanBeyondOneIsClamped)
{
    Patch p = subOnlyPatch();
    p.env[0] = EnvSettings{ 0.001f, 5.0f, 1.0f, 1.0f };
    for (float pan : { -3.0f, -1.01f, -0.99f, 0.0f, 0.99f, 1.01f, 5.0f })
    {
        const float clamped = std::min(std::max(pan, -1.0f), 1.0f);
        Voice v;
        v.startNote(p, 69, 1.0f, 0.0f);
        VoiceProbe::sampleCounter(v) = 1;  // keep the hand-set destination values for this stretch
        VoiceProbe::destValue(v)[modDest::sub] = 1.0f;
        VoiceProbe::destValue(v)[modDest::volume] = 1.0f;
        VoiceProbe::destValue(v)[modDest::pan] = pan;
        EnvelopeProbe::seed(envelopeOf(v, 0), envDecay, 1.0f);
        std::vector<float> l(8), r(8);
        renderVoice(v, p, silentBank(), 120.0f, 0.0, 0.0f, l.data(), r.data(), 8);
        const float centre = std::sin(6.28318531f * VoiceProbe::subPhase(v)) * p.level;
        EXPECT_NEAR(l[7], centre * (1.0f - clamped), 1e-5f) << pan;
        EXPECT_NEAR(r[7], centre * (1.0f + clamped), 1e-5f) << pan;
    }
}

TEST(Voice, StartNoteDrawsRandomValuesInOrder)
{
    Voice v;
    Patch p;
    v.startNote(p, 60, 0.5f, 0.0f);
    uint32_t state = 0x92D68CA2u;
    auto unit = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state & 0xFFFFFF) / 16777216.0f;
    };
    EXPECT_EQ(VoiceProbe::noteRandom(v), unit());
    for (int u = 0; u < 8; ++u)
    {
        EXPECT_EQ(phasesA(v)[u], unit());
        EXPECT_EQ(phasesB(v)[u], unit());
    }
    EXPECT_EQ(VoiceProbe::rngState(v), state);
    EXPECT_FLOAT_EQ(VoiceProbe::targetFrequency(v), 261.625565f);  // 440 x 2^(-9/12)
}

namespace
{
// The name of the first float of a voice's running state that holds a subnormal number, or "".
std::string firstSubnormal(const Voice& v)
{
    struct Field { const char* name; const float* values; size_t count; };
    const Field fields[] = {
        { "frequency", &VoiceProbe::frequency(v), 1 }, { "subPhase", &VoiceProbe::subPhase(v), 1 },
        { "fmSource", &fmSource(v), 1 },
        { "envelope 1", &EnvelopeProbe::level(envelopeOf(v, 0)), 1 },
        { "envelope 2", &EnvelopeProbe::level(envelopeOf(v, 1)), 1 },
        { "envelope 3", &EnvelopeProbe::level(envelopeOf(v, 2)), 1 },
        { "phasesA", phasesA(v), 8 }, { "phasesB", phasesB(v), 8 }, { "destValue", VoiceProbe::destValue(v), 15 },
        { "filterCoef", &VoiceProbe::filterCoef(v), 1 }, { "filterState", &filterStages(v)[0][0], 8 },
        { "diodeDc", diodeDc(v), 2 }, { "warmState1", warmState1(v), 2 }, { "warmState2", warmState2(v), 2 },
        { "combLine", &combLine(v)[0][0], 4096 },
    };
    for (const Field& f : fields)
        for (size_t i = 0; i < f.count; ++i)
            if (std::fpclassify(f.values[i]) == FP_SUBNORMAL)
                return std::string(f.name) + "[" + std::to_string(i) + "] = " + std::to_string(f.values[i]);
    for (int n = 0; n < 4; ++n)
        for (const LfoProbe::Value& f : LfoProbe::values(lfoOf(v, n)))
            if (std::fpclassify(f.value) == FP_SUBNORMAL)
                return "lfo[" + std::to_string(n) + "]." + f.name + " = " + std::to_string(f.value);
    return "";
}
}

// Held notes whose envelopes decay to a sustain of 0, Euclidean LFOs whose clock has stopped (the
// beat position stands still) and every filter type, for 20 s without flush-to-zero: every
// decaying value settles to exactly 0 instead of running on through the subnormal numbers.
TEST(Voice, HeldNotesAtSustainZeroLeaveNoSubnormals)
{
    ASSERT_EQ(_mm_getcsr() & 0x8040u, 0u) << "flush-to-zero must be off for this test";
    for (FilterType type : allChoices<FilterType>())
    {
        Patch p = subOnlyPatch();
        p.filterOn = true;
        p.filterType = type;
        p.res = 0.5f;
        for (auto& e : p.env)
            e = EnvSettings{ 0.001f, 0.05f, 0.0f, 0.1f };
        const LfoShape shapes[] = { LfoShape::euclid, LfoShape::euclid, LfoShape::bounce, LfoShape::chaos };
        for (int n = 0; n < 4; ++n)
        {
            p.lfo[n].shape = shapes[n];
            p.lfo[n].smooth = n == 1 ? 0.7f : 0.0f;
        }
        p.addRoute(modSource::env2, modDest::cutoff, 0.5f);
        p.addRoute(modSource::lfo2, modDest::volume, 0.5f);

        SynthEngine engine;
        engine.prepare(48000.0f, &silentBank());
        for (int n = 0; n < SynthEngine::numVoices; ++n)
            SynthEngineProbe::voice(engine, n).startNote(p, 40 + 7 * n, 0.9f, 0.0f);
        std::vector<float> l(512), r(512);
        for (int block = 0; block < 48000 * 20 / 512; ++block)
            engine.renderBlock(p, 120.0f, 0.0, l.data(), r.data(), 512);

        for (int n = 0; n < SynthEngine::numVoices; ++n)
        {
            const Voice& v = SynthEngineProbe::voice(engine, n);
            ASSERT_EQ(envelopeOf(v, 0).state(), envDecay) << "the note is still held";
            EXPECT_EQ(envelopeOf(v, 0).value(), 0.0f) << "type " << type << ", voice " << n;
            EXPECT_EQ(LfoProbe::held(lfoOf(v, 0)), 0.0f) << "type " << type << ", voice " << n;
            EXPECT_EQ(firstSubnormal(v), "") << "type " << type << ", voice " << n;
        }
    }
}

namespace
{
// A voice at full amplitude envelope (sustain 1 reached), rendering the given patch.
Voice steadyVoice(const Patch& p, int note, float velocity, float sampleRate = 48000.0f)
{
    Voice v(sampleRate);
    v.startNote(p, note, velocity, 0.0f);
    EnvelopeProbe::seed(envelopeOf(v, 0), envDecay, 1.0f);
    return v;
}

Patch steadyPatch()
{
    Patch p = subOnlyPatch();
    p.env[0] = EnvSettings{ 0.001f, 0.1f, 1.0f, 0.1f };
    p.level = 0.5f;
    return p;
}

// The sub oscillator written out: a sine at half the voice frequency from phase 0.
std::vector<float> writtenOutSub(float frequency, float sampleRate, int count)
{
    std::vector<float> out(count);
    float phase = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        phase += frequency * 0.5f / sampleRate;
        if (phase >= 1.0f)
            phase -= 1.0f;
        out[i] = static_cast<float>(std::sin(2.0 * 3.14159265358979 * phase));
    }
    return out;
}
}

// The amplitude is volume x amplitude envelope x (0.6 + 0.4 velocity), times the output level;
// the sub is a sine one octave below the note at its level.
TEST(Voice, SubAnOctaveDownScaledByVelocityAndLevel)
{
    struct Case { float velocity, gain; };
    const Case cases[] = { { 1.0f, 1.0f }, { 0.0f, 0.6f }, { 0.5f, 0.8f }, { 100.0f / 127.0f, 0.6f + 0.4f * 100.0f / 127.0f } };
    const Patch p = steadyPatch();
    for (const Case& c : cases)
    {
        Voice v = steadyVoice(p, 57, c.velocity);
        const std::vector<float> sub = writtenOutSub(VoiceProbe::frequency(v), VoiceProbe::sampleRate(v), 1000);
        std::vector<float> l(1000), r(1000);
        renderVoice(v, p, silentBank(), 120.0f, 0.0, 0.0f, l.data(), r.data(), 1000);
        for (int i = 0; i < 1000; i += 37)
        {
            EXPECT_NEAR(l[i], sub[i] * c.gain * 0.5f, 2e-5f) << "velocity " << c.velocity << ", sample " << i;
            EXPECT_EQ(r[i], l[i]);
        }
    }
}

// A sub level of 0 adds nothing and holds the phase; raised again, the sine continues from there.
TEST(Voice, SubHoldsItsPhaseAtLevelZero)
{
    Patch p = steadyPatch();
    Voice v = steadyVoice(p, 60, 1.0f);
    std::vector<float> l(300), r(300);
    renderVoice(v, p, silentBank(), 120.0f, 0.0, 0.0f, l.data(), r.data(), 96);  // the next sample ticks
    const float held = VoiceProbe::subPhase(v);
    EXPECT_GT(held, 0.0f);
    p.sub = 0.0f;
    std::fill(l.begin(), l.end(), 0.0f);  // the voice adds into its outputs
    renderVoice(v, p, silentBank(), 120.0f, 0.0, 0.0f, l.data(), r.data(), 300);
    EXPECT_EQ(VoiceProbe::subPhase(v), held);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(l[i], 0.0f) << i;
    p.sub = 1.0f;
    renderVoice(v, p, silentBank(), 120.0f, 0.0, 0.0f, l.data(), r.data(), 5);  // the last sample ticks
    EXPECT_FLOAT_EQ(VoiceProbe::subPhase(v), held + VoiceProbe::frequency(v) * 0.5f / 48000.0f);
}

// Noise is (2u - 1) x level x 0.5 with u the voice's next xorshift32 unit value, the same value on
// both channels; at level 0 it draws nothing.
TEST(Voice, NoiseDrawsOneValueForBothChannelsAtHalfItsLevel)
{
    for (const float level : { 0.0f, 0.2f, 1.0f })
    {
        Patch p = steadyPatch();
        p.sub = 0.0f;
        p.noise = level;
        Voice v = steadyVoice(p, 60, 1.0f);
        uint32_t state = VoiceProbe::rngState(v);
        std::vector<float> l(64), r(64);
        renderVoice(v, p, silentBank(), 120.0f, 0.0, 0.0f, l.data(), r.data(), 64);
        for (int i = 0; i < 64 && level > 0.0f; ++i)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const float u = static_cast<float>(state & 0xFFFFFFu) / 16777216.0f;
            EXPECT_FLOAT_EQ(l[i], (2.0f * u - 1.0f) * level * 0.5f * 0.5f) << "level " << level << ", sample " << i;
            EXPECT_EQ(r[i], l[i]);
        }
        EXPECT_EQ(VoiceProbe::rngState(v), state) << "level " << level;
    }
}

// Modulation runs on every 16th sample the voice renders, counted across calls, at the beat
// position of that sample: beat + (i x bpm) / 60 / rate. A free LFO counts the ticks (its phase
// moves by rate x 16 / sample rate on each); a lane whose every step is a hit, routed to the pan,
// shows the beat position of the last one.
TEST(Voice, ModulationTicksEverySixteenSamplesAtTheirBeatPosition)
{
    struct Case { int counter, count; double beat; float bpm, rate; };
    const Case cases[] = {
        { 0, 1, 0.0, 120.0f, 48000.0f },      // a tick on the first sample
        { 5, 40, 3.3, 97.0f, 44100.0f },      // ticks at samples 11 and 27
        { 15, 16, 1e3, 180.0f, 96000.0f },    // at sample 1 only
        { 1, 15, 7.77, 120.0f, 48000.0f },    // none: the values stay
        { 16, 333, 12.5, 133.0f, 48000.0f },  // at 0, 16, ..., 320
    };
    for (const Case& c : cases)
    {
        Patch p = steadyPatch();
        p.lfo[0].sync = false;
        p.lfo[0].rate = 1.0f;
        p.lanes[0] = LaneSettings{ true, 16, 16, 0, LaneRate::sixteenth, 0.05f };
        p.addRoute(modSource::lane1, modDest::pan, 1.0f);
        Voice v = steadyVoice(p, 60, 1.0f, c.rate);
        VoiceProbe::sampleCounter(v) = c.counter;
        VoiceProbe::destValue(v)[modDest::pan] = -7.0f;  // no tick yet
        std::vector<float> l(c.count), r(c.count);
        renderVoice(v, p, silentBank(), c.bpm, c.beat, 0.0f, l.data(), r.data(), c.count);

        int ticks = 0, last = -1;
        for (int i = 0; i < c.count; ++i)
            if ((c.counter + i) % 16 == 0)
            {
                ++ticks;
                last = i;
            }
        SCOPED_TRACE(testing::Message() << "counter " << c.counter << ", " << c.count << " samples");
        EXPECT_EQ(VoiceProbe::sampleCounter(v), c.counter + c.count);
        EXPECT_NEAR(LfoProbe::phase(lfoOf(v, 0)), ticks * 16.0 / c.rate, 1e-6);
        if (last < 0)
        {
            EXPECT_EQ(VoiceProbe::destValue(v)[modDest::pan], -7.0f);
            continue;
        }
        // Every step of the lane is a hit: its value is exp(-t / 0.05) with t the time since the
        // step began.
        const double beat = c.beat + static_cast<double>(static_cast<float>(last) * c.bpm) / 60.0 / c.rate;
        const double sinceStep = (beat * 4.0 - std::floor(beat * 4.0)) / 4.0 * 60.0 / c.bpm;
        EXPECT_NEAR(VoiceProbe::destValue(v)[modDest::pan], std::exp(-sinceStep / 0.05), 1e-5);
    }
}
