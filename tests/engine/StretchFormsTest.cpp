// The stretch forms the engine renders with (oscillators over a stretch, the filters of several
// voices side by side, the effect chain over a stretch) against the per-sample calls they stand
// for: every result, state and index must be bit for bit the same.
#include "Random.h"
#include "SynthEngine.h"
#include "SyntheticWaveBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct VectorWidth
{
    bool saved = oscillatorWideVectors;
    explicit VectorWidth(bool wide) { oscillatorWideVectors = wide && saved; }
    ~VectorWidth() { oscillatorWideVectors = saved; }
};


std::unique_ptr<Voice> oscillatorVoice(uint32_t seed)
{
    auto v = std::make_unique<Voice>();
    for (int i = 0; i < 8; ++i)
    {
        v->phasesA[i] = nextUnit(seed);
        v->phasesB[i] = nextUnit(seed);
    }
    v->frequency = 180.0f;
    return v;
}
}

// Every warp on A (with B's warp and count following), one to eight copies, both vector widths:
// stretches of constant frequency, a glide that changes it every sample, pitches whose steps
// exceed a cycle, and modulated inputs that change every stretch.
TEST(StretchForms, OscillatorStretchMatchesPerSampleCalls)
{
    for (const bool wide : { false, true })
        for (int mode = 0; mode <= 6; ++mode)
            for (const int uni : { 1, 3, 8 })
            {
                SCOPED_TRACE(testing::Message() << "wide " << wide << " mode " << mode << " uni " << uni);
                VectorWidth width(wide);
                Patch patch;
                patch.oscA.warp = mode;
                patch.oscA.uni = uni;
                patch.oscA.detune = 0.5f;
                patch.oscB.warp = (mode + 3) % 7;
                patch.oscB.uni = 9 - uni;
                patch.oscB.table = 1;
                patch.oscB.level = 0.6f;

                auto stretched = oscillatorVoice(0xBEEF00u + static_cast<uint32_t>(mode * 8 + uni));
                auto reference = oscillatorVoice(0xBEEF00u + static_cast<uint32_t>(mode * 8 + uni));
                uint32_t rng = 0x5EEDu;
                float frequency = 180.0f;
                bool exact = true;
                for (int stretch = 0; stretch < 120 && exact; ++stretch)
                {
                    const bool glide = stretch % 10 >= 6;
                    const bool high = stretch % 17 == 5 && mode != 1;  // the bend needs phases within a cycle
                    float inputs[8];
                    for (int d = 0; d < 8; ++d)
                        inputs[d] = nextUnit(rng);
                    inputs[2] = high ? 70.0f : 24.0f * (inputs[2] - 0.5f);
                    inputs[6] = -inputs[2];
                    std::memcpy(stretched->destValue, inputs, sizeof inputs);

                    const int count = 1 + stretch % 16;
                    float freq[16];
                    for (int j = 0; j < count; ++j)
                    {
                        if (glide)
                            frequency += (900.0f - frequency) * 0.02f;
                        freq[j] = frequency;
                    }

                    float left[16] = {}, right[16] = {};
                    oscillatorStretch(*stretched, patch, waveBank(), freq, left, right, count);
                    for (int j = 0; j < count && exact; ++j)
                    {
                        reference->frequency = freq[j];
                        float l = 0.0f, r = 0.0f;
                        reference->renderOscillator(patch.oscA, waveBank(), inputs[0], inputs[1], inputs[2], inputs[3],
                                                    reference->phasesA, false, l, r);
                        reference->renderOscillator(patch.oscB, waveBank(), inputs[4], inputs[5], inputs[6], inputs[7],
                                                    reference->phasesB, true, l, r);
                        exact = sameBits(left[j], l) && sameBits(right[j], r);
                        EXPECT_TRUE(exact) << "stretch " << stretch << " sample " << j;
                    }
                    exact = exact && sameBits(stretched->fmSource, reference->fmSource);
                    for (int i = 0; i < 8; ++i)
                        exact = exact && sameBits(stretched->phasesA[i], reference->phasesA[i])
                             && sameBits(stretched->phasesB[i], reference->phasesB[i]);
                    EXPECT_TRUE(exact) << "state after stretch " << stretch;
                }
            }
}

// One to eight voices with filter inputs that change at different samples, voices that end early,
// every filter type with warmth: filterVoiceChunks against processFilter, left then right, sample
// by sample, voice by voice.
TEST(StretchForms, FiltersSideBySideMatchProcessFilter)
{
    for (const bool wide : { false, true })
        for (int type = 0; type <= 5; ++type)
            for (const int voices : { 1, 3, 5, 8 })
            {
                SCOPED_TRACE(testing::Message() << "wide " << wide << " type " << type << " voices " << voices);
                VectorWidth width(wide);
                Patch patch;
                patch.filterType = type;
                patch.warmth = 0.4f;

                uint32_t rng = 0xF117u + static_cast<uint32_t>(type * 16 + voices);
                std::vector<std::unique_ptr<Voice>> side, alone;
                std::vector<VoiceChunk> chunks(voices);
                std::vector<Voice*> pointers;
                for (int k = 0; k < voices; ++k)
                {
                    side.push_back(std::make_unique<Voice>());
                    Voice& v = *side.back();
                    v.sampleRate = k % 2 == 0 ? 48000.0f : 44100.0f;
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        for (float& s : v.filterState[ch])
                            s = 0.2f * (nextUnit(rng) - 0.5f);
                        v.combWrite[ch] = static_cast<int>(nextUnit(rng) * 2048.0f);
                        for (float& s : v.combLine[ch])
                            s = 0.1f * (nextUnit(rng) - 0.5f);
                    }
                    alone.push_back(std::make_unique<Voice>(v));
                    pointers.push_back(&v);

                    VoiceChunk& c = chunks[k];
                    c.length = k == 1 ? 23 : (k == 2 ? 1 : VoiceChunk::maxLength - 3 * (k % 3));
                    c.segments = 0;
                    // Ticks every 16 samples from a different first one for each voice.
                    for (int start = 0; start < c.length; start = start == 0 ? 1 + 5 * k % 15 : start + 16)
                        c.filter[c.segments++] = { start, 30.0f + 12000.0f * nextUnit(rng), 0.98f * nextUnit(rng),
                                                   nextUnit(rng), std::tan(0.05f + 1.4f * nextUnit(rng)) };
                    for (int j = 0; j < c.length; ++j)
                    {
                        c.left[j] = 3.0f * (nextUnit(rng) - 0.5f);
                        c.right[j] = 3.0f * (nextUnit(rng) - 0.5f);
                    }
                }
                std::vector<VoiceChunk> inputs = chunks;
                filterVoiceChunks(pointers.data(), chunks.data(), voices, patch);

                for (int k = 0; k < voices; ++k)
                {
                    Voice& v = *alone[k];
                    const VoiceChunk& in = inputs[k];
                    int segment = 0;
                    bool exact = true;
                    for (int j = 0; j < in.length && exact; ++j)
                    {
                        while (segment + 1 < in.segments && in.filter[segment + 1].start <= j)
                            ++segment;
                        const VoiceChunk::FilterInputs& f = in.filter[segment];
                        v.destValue[10] = f.cutoff;
                        v.destValue[11] = f.res;
                        v.destValue[12] = f.drive;
                        v.filterCoef = f.coef;
                        const float l = v.processFilter(patch, in.left[j], 0);
                        const float r = v.processFilter(patch, in.right[j], 1);
                        exact = sameBits(chunks[k].left[j], l) && sameBits(chunks[k].right[j], r);
                        EXPECT_TRUE(exact) << "voice " << k << " sample " << j;
                    }
                    const Voice& s = *side[k];
                    EXPECT_EQ(std::memcmp(s.filterState, v.filterState, sizeof v.filterState), 0) << "voice " << k;
                    EXPECT_EQ(std::memcmp(s.diodeDc, v.diodeDc, sizeof v.diodeDc), 0) << "voice " << k;
                    EXPECT_EQ(std::memcmp(s.warmState1, v.warmState1, sizeof v.warmState1), 0) << "voice " << k;
                    EXPECT_EQ(std::memcmp(s.warmState2, v.warmState2, sizeof v.warmState2), 0) << "voice " << k;
                    EXPECT_EQ(std::memcmp(s.combLine, v.combLine, sizeof v.combLine), 0) << "voice " << k;
                    EXPECT_EQ(std::memcmp(s.combWrite, v.combWrite, sizeof v.combWrite), 0) << "voice " << k;
                }
            }
}

// Every effect on, at two rates: effectsStretch against processEffects sample by sample.
TEST(StretchForms, EffectsStretchMatchesProcessEffects)
{
    for (const float rate : { 44100.0f, 48000.0f })
    {
        Patch patch;
        patch.dist = 0.3f;
        patch.chorus = 0.6f;
        patch.delayMix = 0.4f;
        patch.delayFb = 0.6f;
        patch.delayTime = 0.25f;
        patch.revMix = 0.5f;
        patch.revSize = 0.2f;
        SynthEngine stretched, reference;
        stretched.prepare(rate, nullptr);
        reference.prepare(rate, nullptr);

        uint32_t rng = 0xEFFEC7u;
        std::vector<float> left(300), right(300);
        bool exact = true;
        for (int block = 0; block < 200 && exact; ++block)
        {
            const int count = 1 + (block * 37) % 300;
            for (int i = 0; i < count; ++i)
            {
                left[i] = block < 120 ? 2.0f * (nextUnit(rng) - 0.5f) : 0.0f;
                right[i] = block < 120 ? 2.0f * (nextUnit(rng) - 0.5f) : 0.0f;
            }
            std::vector<float> l = left, r = right;
            effectsStretch(stretched, patch, 126.0f, l.data(), r.data(), count);
            for (int i = 0; i < count && exact; ++i)
            {
                float x = left[i], y = right[i];
                reference.processEffects(patch, 126.0f, x, y);
                exact = sameBits(l[i], x) && sameBits(r[i], y);
                EXPECT_TRUE(exact) << "rate " << rate << " block " << block << " sample " << i;
            }
        }
        EXPECT_EQ(stretched.delayWrite, reference.delayWrite);
        EXPECT_EQ(stretched.chorusWrite, reference.chorusWrite);
        EXPECT_TRUE(sameBits(stretched.duckLevel, reference.duckLevel));
        EXPECT_TRUE(sameBits(stretched.sendLow, reference.sendLow));
        EXPECT_TRUE(sameBits(stretched.chorusPhase, reference.chorusPhase));
        for (int j = 0; j < 8; ++j)
        {
            EXPECT_EQ(stretched.reverbWrite[j], reference.reverbWrite[j]);
            EXPECT_TRUE(sameBits(stretched.reverbDamp[j], reference.reverbDamp[j]));
        }
        for (int j = 0; j < 8; ++j)
            EXPECT_TRUE(stretched.reverbLines[j] == reference.reverbLines[j]);
        EXPECT_TRUE(stretched.delayLines[0] == reference.delayLines[0]);
        EXPECT_TRUE(stretched.delayLines[1] == reference.delayLines[1]);
    }
}
