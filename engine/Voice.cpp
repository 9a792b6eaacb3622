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
// One envelope step by state; coefficients follow the current settings every sample.
inline void advanceEnvelope(const EnvSettings& e, float sampleRate, bool gate, float& v, int& state)
{
    switch (state)
    {
        case 1:
            v += 1.0f / std::max(e.attack * sampleRate, 1.0f);
            if (v >= 1.0f)
            {
                v = 1.0f;
                state = 2;
            }
            break;
        case 2:
            v = e.sustain + (v - e.sustain) * std::exp(-4.6f / std::max(e.decay * sampleRate, 1.0f));
            if (!gate)
                state = 4;
            break;
        case 4:
            v *= std::exp(-4.6f / std::max(e.release * sampleRate, 1.0f));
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

void Voice::render(const Patch& patch, const WavetableBank& bank, float bpm, double beat, float wheel,
                   float* left, float* right, int count)
{
    const float k = patch.glide > 0.0f ? 1.0f - std::exp(-1.0f / (patch.glide * sampleRate)) : 1.0f;
    const bool haveTables = !bank.empty();

    for (int i = 0; i < count && envState[0] != 0; ++i)
    {
        const int c = sampleCounter++;
        if ((c & 15) == 0)
        {
            const float ib = static_cast<float>(i) * bpm;
            updateModulation(patch, bpm, beat + static_cast<double>(ib) / 60.0 / static_cast<double>(sampleRate), wheel);
        }

        for (int n = 0; n < 3; ++n)
            advanceEnvelope(patch.env[n], sampleRate, gate, envValue[n], envState[n]);

        frequency += (targetFrequency - frequency) * k;

        float accL = 0.0f;
        float accR = 0.0f;
        if (haveTables)
        {
            renderOscillator(patch.oscA, bank, destValue[0], destValue[1], destValue[2], destValue[3], phasesA, false, accL, accR);
            renderOscillator(patch.oscB, bank, destValue[4], destValue[5], destValue[6], destValue[7], phasesB, true, accL, accR);
        }

        if (destValue[8] > 0.0f)
        {
            subPhase += frequency * 0.5f / sampleRate;
            if (subPhase >= 1.0f)
                subPhase -= 1.0f;
            const float s = std::sin(6.28318531f * subPhase) * destValue[8];
            accL += s;
            accR += s;
        }

        if (destValue[9] > 0.0f)
        {
            const float nz = (2.0f * nextUnit(rngState) - 1.0f) * destValue[9] * 0.5f;
            accL += nz;
            accR += nz;
        }

        if (patch.filterOn)
        {
            accL = processFilter(patch, accL, 0);
            accR = processFilter(patch, accR, 1);
        }

        const float g = destValue[13] * envValue[0] * (0.6f + 0.4f * velocity);
        const float p = std::clamp(destValue[14], -1.0f, 1.0f);
        left[i] += accL * g * (1.0f - p) * patch.level;
        right[i] += accR * g * (1.0f + p) * patch.level;
    }
}
