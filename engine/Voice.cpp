#include "Voice.h"
#include "Denormals.h"
#include "Random.h"
#include "SimdLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

Voice::Voice()
{
    destValue[modDest::aLevel] = 1.0f;
    destValue[modDest::cutoff] = 2000.0f;
    destValue[modDest::volume] = 1.0f;
}

void Voice::startNote(const Patch& patch, int midiNote, float vel, float glideFrom)
{
    velocity = vel;
    note = midiNote;
    gate = true;
    targetFrequency = noteToFrequency(midiNote);
    frequency = (patch.glide > 0.0f && glideFrom > 0.0f) ? glideFrom : targetFrequency;

    for (int& s : envState)
        s = envAttack;

    noteRandom = nextUnit(rngState);

    for (int n = 0; n < 4; ++n)
        lfo[n].start(patch.lfo[n]);

    oscillators.randomizePhases(rngState);
}

namespace
{
// The per-sample factors of the three envelopes, formed again only when the settings or the rate
// change.
const EnvelopeSteps* envelopeSteps(Voice& voice, const Patch& patch)
{
    if (std::memcmp(voice.envStepsKey, patch.env, sizeof voice.envStepsKey) != 0
        || voice.envStepsRate != voice.sampleRate)
    {
        const float sampleRate = voice.sampleRate;
        for (int n = 0; n < 3; ++n)
        {
            const EnvSettings& e = patch.env[n];
            voice.envSteps[n] = { 1.0f / std::max(e.attack * sampleRate, 1.0f),
                                  std::exp(-4.6f / std::max(e.decay * sampleRate, 1.0f)),
                                  std::exp(-4.6f / std::max(e.release * sampleRate, 1.0f)) };
        }
        std::memcpy(voice.envStepsKey, patch.env, sizeof voice.envStepsKey);
        voice.envStepsRate = sampleRate;
    }
    return voice.envSteps;
}

// Advances one envelope by up to count samples, writing its level after each step to level[j]
// when Store. With StopAtEnd it stops after the step that ends it (envOff). Returns the steps
// taken. The three envelopes share nothing, so each runs on its own.
template <bool Store, bool StopAtEnd>
int advanceEnvelope(const EnvSettings& e, const EnvelopeSteps& steps, bool gate, float& value, int& state,
                    float* level, int count)
{
    float v = value;
    int j = 0;
    auto step = [&] {
        if (Store)
            level[j] = v;
        ++j;
    };
    while (j < count)
    {
        switch (state)
        {
            case envAttack:
                while (j < count)
                {
                    v += steps.attack;
                    if (v >= 1.0f)
                    {
                        v = 1.0f;
                        state = envDecay;
                        step();
                        break;
                    }
                    step();
                }
                break;
            case envDecay:
            {
                const float sustain = e.sustain;
                // With sustain 0 the level settles to exactly 0, never on denormals.
                if (!gate)
                {
                    v = sustain + flushTiny((v - sustain) * steps.decay);
                    state = envRelease;
                    step();
                    break;
                }
                // Near a sustain level of 1e-6 or more, two different floats lie more than 1e-18
                // apart and a step keeps at least 1 % of the distance: nothing there is small
                // enough to flush, so the test leaves the chain of steps. A step that leaves the
                // level as it was leaves it so from then on (the level often settles a few units
                // in the last place off the sustain level), so the steps stop there.
                const bool mayFlush = !(std::fabs(sustain) >= 1e-6f);
                while (j < count)
                {
                    const float x = (v - sustain) * steps.decay;
                    const float next = sustain + (mayFlush ? flushTiny(x) : x);
                    if (next == v)
                        break;
                    v = next;
                    step();
                }
                while (j < count)  // settled: each step gives the same level again
                    step();
                break;
            }
            case envRelease:
                while (j < count)
                {
                    v *= steps.release;
                    if (v < 0.00001f)
                    {
                        v = 0.0f;
                        state = envOff;
                        step();
                        if (StopAtEnd)
                        {
                            value = v;
                            return j;
                        }
                        break;
                    }
                    step();
                }
                break;
            default:
                while (j < count)
                    step();
                break;
        }
    }
    value = v;
    return j;
}
}

// A chunk runs in pieces between modulation ticks: within one the destination values stay put, so
// each stage runs over the whole piece with its inputs formed once.
void renderVoiceChunk(Voice& voice, const Patch& patch, const WavetableBank& bank, float bpm, double beat,
                      float wheel, int offset, int count, ChunkLaneCaches lanes, VoiceChunk& chunk)
{
    const float sampleRate = voice.sampleRate;
    // Glide factor 1 - exp(-1 / (glide x rate)), formed without cancelling against 1: the factor is
    // small, and 1 - exp would keep only its first few digits.
    const float k = patch.glide > 0.0f ? -std::expm1(-1.0f / (patch.glide * sampleRate)) : 1.0f;
    const bool haveTables = !bank.empty();
    const EnvelopeSteps* steps = envelopeSteps(voice, patch);
    const float velocityGain = 0.6f + 0.4f * voice.velocity;
    const uint32_t read = sourcesRead(patch);

    count = std::min(count, VoiceChunk::maxLength);
    chunk.segments = 0;
    std::memset(chunk.left, 0, sizeof chunk.left);  // whole arrays: a fixed size clears fastest
    std::memset(chunk.right, 0, sizeof chunk.right);
    int i = 0;
    while (i < count && voice.envState[0] != envOff)
    {
        const int phase = voice.sampleCounter & (modulationTick - 1);
        if (phase == 0)
        {
            const float ib = static_cast<float>(offset + i) * bpm;
            voice.updateModulation(patch, bpm, beat + static_cast<double>(ib) / 60.0 / static_cast<double>(sampleRate),
                                   wheel, read, lanes.sets + 3 * (i / modulationTick % lanes.count));
        }
        // The filter's inputs: those the chunk starts with, then those of each tick within it.
        if (phase == 0 || i == 0)
            chunk.filter[chunk.segments++] = { i, voice.destValue[modDest::cutoff], voice.destValue[modDest::resonance],
                                               voice.destValue[modDest::drive], voice.filterCoef };

        // Envelopes and glide; the piece ends early after the sample that ends the amplitude envelope.
        float amp[modulationTick];
        float freq[modulationTick];
        const int n = advanceEnvelope<true, true>(patch.env[0], steps[0], voice.gate, voice.envValue[0],
                                                  voice.envState[0], amp, std::min(count - i, modulationTick - phase));
        for (int e = 1; e < 3; ++e)
            advanceEnvelope<false, false>(patch.env[e], steps[e], voice.gate, voice.envValue[e], voice.envState[e],
                                          nullptr, n);
        if (voice.frequency == voice.targetFrequency)
            std::fill(freq, freq + n, voice.frequency);  // arrived: each step adds 0
        else
            for (int j = 0; j < n; ++j)
            {
                voice.frequency += (voice.targetFrequency - voice.frequency) * k;
                freq[j] = voice.frequency;
            }
        voice.sampleCounter += n;

        float* accL = chunk.left + i;
        float* accR = chunk.right + i;
        if (haveTables)
            oscillatorStretch(voice, patch, bank, freq, accL, accR, n);

        const float* destValue = voice.destValue;
        if (destValue[modDest::sub] > 0.0f)
        {
            // The phases one after the other, then their sines four at a time.
            using F = Simd<4>::Float;
            const float level = destValue[modDest::sub];
            alignas(16) float sub[modulationTick];
            float subPhase = voice.subPhase;
            for (int j = 0; j < n; ++j)
            {
                subPhase += freq[j] * 0.5f / sampleRate;
                if (subPhase >= 1.0f)
                    subPhase -= 1.0f;
                sub[j] = subPhase;
            }
            voice.subPhase = subPhase;
            for (int j = 0; j < n; j += 4)
                simd::store(sub + j, simd::sinOf(6.28318531f * simd::load<F>(sub + j)) * level);
            for (int j = 0; j < n; ++j)
            {
                accL[j] += sub[j];
                accR[j] += sub[j];
            }
        }

        if (destValue[modDest::noise] > 0.0f)
        {
            // The generator's steps one after the other, then the values side by side.
            const float level = destValue[modDest::noise];
            uint32_t draw[modulationTick];
            for (int j = 0; j < n; ++j)
                draw[j] = xorshift32(voice.rngState);
            for (int j = 0; j < n; ++j)
            {
                const float nz = (2.0f * unitValue(draw[j]) - 1.0f) * level * 0.5f;
                accL[j] += nz;
                accR[j] += nz;
            }
        }

        const float p = std::clamp(destValue[modDest::pan], -1.0f, 1.0f);
        const float volume = destValue[modDest::volume];
        for (int j = 0; j < n; ++j)
        {
            chunk.gain[i + j] = volume * amp[j] * velocityGain;
            chunk.panLeft[i + j] = 1.0f - p;
            chunk.panRight[i + j] = 1.0f + p;
        }
        i += n;
    }
    chunk.length = i;
}

void addVoiceChunk(const VoiceChunk& chunk, const Patch& patch, float* left, float* right)
{
    const float level = patch.level;
    for (int j = 0; j < chunk.length; ++j)
    {
        left[j] += chunk.left[j] * chunk.gain[j] * chunk.panLeft[j] * level;
        right[j] += chunk.right[j] * chunk.gain[j] * chunk.panRight[j] * level;
    }
}
