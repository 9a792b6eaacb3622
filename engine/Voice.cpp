#include "SynthEngine.h"
#include "Random.h"

#include <algorithm>
#include <cmath>

Voice::Voice()
{
    destValue[3] = 1.0f;      // A level
    destValue[10] = 2000.0f;  // cutoff
    destValue[13] = 1.0f;     // volume
}

void Voice::startNote(const Patch& patch, int midiNote, float vel, float glideFrom)
{
    velocity = vel;
    note = midiNote;
    gate = true;
    targetFrequency = noteToFrequency(midiNote);
    frequency = (patch.glide > 0.0f && glideFrom > 0.0f) ? glideFrom : targetFrequency;

    for (int& s : envState)
        s = 1;

    noteRandom = nextUnit(rngState);

    for (int n = 0; n < 4; ++n)
    {
        if (!patch.lfo[n].retrig)
            continue;
        lfoPhase[n] = 0.0f;
        lfoHeld[n] = 0.0f;
        bounceHeight[n] = 1.0f;
        bounceVelocity[n] = 0.0f;
    }

    for (int u = 0; u < 8; ++u)
    {
        phasesA[u] = nextUnit(rngState);
        phasesB[u] = nextUnit(rngState);
    }
}

namespace
{
constexpr int tickLength = 16;

// The per-sample factors of one envelope; they follow the settings and the rate alone.
struct EnvelopeSteps
{
    float attack;   // added per sample in the attack
    float decay;    // distance to the sustain level kept per sample
    float release;  // level kept per sample in the release

    EnvelopeSteps(const EnvSettings& e, float sampleRate)
        : attack(1.0f / std::max(e.attack * sampleRate, 1.0f)),
          decay(std::exp(-4.6f / std::max(e.decay * sampleRate, 1.0f))),
          release(std::exp(-4.6f / std::max(e.release * sampleRate, 1.0f)))
    {
    }
};

// One envelope step by state.
inline void advanceEnvelope(const EnvSettings& e, const EnvelopeSteps& steps, bool gate, float& v, int& state)
{
    switch (state)
    {
        case 1:
            v += steps.attack;
            if (v >= 1.0f)
            {
                v = 1.0f;
                state = 2;
            }
            break;
        case 2:
            v = e.sustain + (v - e.sustain) * steps.decay;
            if (!gate)
                state = 4;
            break;
        case 4:
            v *= steps.release;
            if (v < 0.00001f)
            {
                v = 0.0f;
                state = 0;
            }
            break;
        default:
            break;
    }
}
}

// Runs in stretches between modulation ticks: within one the destination values stay put, so
// each stage runs over the whole stretch with its inputs formed once.
void Voice::render(const Patch& patch, const WavetableBank& bank, float bpm, double beat, float wheel,
                   float* left, float* right, int count)
{
    const float k = patch.glide > 0.0f ? 1.0f - std::exp(-1.0f / (patch.glide * sampleRate)) : 1.0f;
    const bool haveTables = !bank.empty();
    const EnvelopeSteps steps[3] = { { patch.env[0], sampleRate }, { patch.env[1], sampleRate },
                                     { patch.env[2], sampleRate } };
    const float velocityGain = 0.6f + 0.4f * velocity;

    int i = 0;
    while (i < count && envState[0] != 0)
    {
        const int phase = sampleCounter & (tickLength - 1);
        if (phase == 0)
        {
            const float ib = static_cast<float>(i) * bpm;
            updateModulation(patch, bpm, beat + static_cast<double>(ib) / 60.0 / static_cast<double>(sampleRate), wheel);
        }

        // Envelopes and glide; the stretch ends early after the sample that ends the amplitude envelope.
        const int limit = std::min(count - i, tickLength - phase);
        float amp[tickLength];
        float freq[tickLength];
        int n = 0;
        while (n < limit)
        {
            for (int e = 0; e < 3; ++e)
                advanceEnvelope(patch.env[e], steps[e], gate, envValue[e], envState[e]);
            amp[n] = envValue[0];
            frequency += (targetFrequency - frequency) * k;
            freq[n] = frequency;
            ++n;
            if (envState[0] == 0)
                break;
        }
        sampleCounter += n;

        float accL[tickLength] = {};
        float accR[tickLength] = {};
        if (haveTables)
            oscillatorStretch(*this, patch, bank, freq, accL, accR, n);
        frequency = freq[n - 1];

        if (destValue[8] > 0.0f)
        {
            const float level = destValue[8];
            for (int j = 0; j < n; ++j)
            {
                subPhase += freq[j] * 0.5f / sampleRate;
                if (subPhase >= 1.0f)
                    subPhase -= 1.0f;
                const float s = std::sin(6.28318531f * subPhase) * level;
                accL[j] += s;
                accR[j] += s;
            }
        }

        if (destValue[9] > 0.0f)
        {
            const float level = destValue[9];
            for (int j = 0; j < n; ++j)
            {
                const float nz = (2.0f * nextUnit(rngState) - 1.0f) * level * 0.5f;
                accL[j] += nz;
                accR[j] += nz;
            }
        }

        if (patch.filterOn)
            filterStretch(*this, patch, accL, accR, n);

        const float p = std::clamp(destValue[14], -1.0f, 1.0f);
        const float panLeft = 1.0f - p;
        const float panRight = 1.0f + p;
        const float volume = destValue[13];
        for (int j = 0; j < n; ++j)
        {
            const float g = volume * amp[j] * velocityGain;
            left[i + j] += accL[j] * g * panLeft * patch.level;
            right[i + j] += accR[j] * g * panRight * patch.level;
        }
        i += n;
    }
}
