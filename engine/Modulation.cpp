#include "Voice.h"
#include "Bits.h"
#include "Denormals.h"
#include "LfoShapes.h"
#include "Random.h"
#include "RhythmLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Samples an LFO advances by per call: one modulation tick.
constexpr float tick = static_cast<float>(modulationTick);

// Largest Euler step of the Lorenz shape. Up to this step the iteration stays on its attractor
// (|x|, |y|, |z| below about 70); from about 0.0246 on it escapes and overflows. At 48 kHz a tick
// of 16 samples reaches it at 1.875 Hz; faster rates and lower sample rates take sub-steps.
constexpr float chaosMaxStep = 0.024f;

// Sub-steps are at most half the largest step: from there down the iteration turns between its
// lobes at the same rate per unit of its time, so the speed is the same at every sample rate.
constexpr float chaosSubStep = 0.012f;

// Most sub-steps per tick: 30 Hz needs 70 at 22.05 kHz; beyond this the speed stops rising.
constexpr int chaosMaxSubSteps = 128;

// Backstop: a Lorenz state beyond this (or not a number) restarts from the start values.
constexpr float chaosLimit = 1000.0f;

inline float clampTo(float v, float lo, float hi)
{
    return v > hi ? hi : (v < lo ? lo : v);
}
}

float Voice::lfoValue(const LfoSettings& s, int n, float bpm, double beat, bool wanted)
{
    const float r = s.sync ? bpm / 60.0f / std::max(s.beats, 0.03f) : s.rate;

    float p = lfoPhase[n] + r * tick / sampleRate;
    const bool newCycle = p >= 1.0f;
    if (newCycle)
        p -= std::floor(p);
    lfoPhase[n] = p;

    float out = 0.0f;
    const LfoShape shape = static_cast<LfoShape>(s.shape);
    switch (shape)
    {
        case LfoShape::sine:
        case LfoShape::triangle:
        case LfoShape::saw:
        case LfoShape::square:
            if (wanted || s.smooth > 0.0f)
                out = lfoPhaseShape(shape, p);
            break;
        case LfoShape::sampleHold:
            if (newCycle)
                lfoHeld[n] = 2.0f * nextUnit(rngState) - 1.0f;
            out = lfoHeld[n];
            break;
        case LfoShape::glide:
            if (newCycle)
            {
                lfoPrevious[n] = lfoHeld[n];
                lfoHeld[n] = 2.0f * nextUnit(rngState) - 1.0f;
            }
            out = lfoGlide(lfoPrevious[n], lfoHeld[n], p);
            break;
        case LfoShape::bounce:
        {
            if (newCycle)
            {
                bounceHeight[n] = 1.0f;
                bounceVelocity[n] = 0.0f;
            }
            const float dt = tick / sampleRate;
            bounceVelocity[n] -= r * 30.0f * r * dt;
            bounceHeight[n] += bounceVelocity[n] * dt;
            if (bounceHeight[n] < 0.0f)
            {
                bounceHeight[n] = -bounceHeight[n];
                bounceVelocity[n] = -bounceVelocity[n] * 0.72f;
            }
            out = 2.0f * bounceHeight[n] - 1.0f;
            break;
        }
        case LfoShape::chaos:
        {
            // Lorenz attractor: one Euler step of l per tick. Above the largest stable step the
            // tick takes equal sub-steps instead, so the chaos keeps following the rate.
            const float l = r * 0.0008f * tick * 48000.0f / sampleRate;
            int subSteps = 1;
            float h = l;
            if (l > chaosMaxStep)
            {
                const float needed = std::ceil(l / chaosSubStep);
                subSteps = needed < static_cast<float>(chaosMaxSubSteps) ? static_cast<int>(needed) : chaosMaxSubSteps;
                h = std::min(l / static_cast<float>(subSteps), chaosSubStep);
            }
            float nx = chaosX[n];
            float ny = chaosY[n];
            float nz = chaosZ[n];
            for (int k = 0; k < subSteps; ++k)
            {
                const float x = nx;
                const float y = ny;
                const float z = nz;
                nx = x + (y - x) * 10.0f * h;
                ny = y + ((28.0f - z) * x - y) * h;
                nz = z + (x * y - z * 2.667f) * h;
            }
            if (!(std::fabs(nx) <= chaosLimit && std::fabs(ny) <= chaosLimit && std::fabs(nz) <= chaosLimit))
            {
                nx = static_cast<float>(n + 1);
                ny = 1.0f;
                nz = 20.0f;
            }
            chaosX[n] = nx;
            chaosY[n] = ny;
            chaosZ[n] = nz;
            out = clampTo(nx / 20.0f, -1.0f, 1.0f);
            break;
        }
        case LfoShape::euclid:
        {
            // Euclidean pulse locked to the beat: a bar of 4 beats holds euSteps steps, so the
            // pattern repeats every bar.
            const double position = static_cast<double>(s.euSteps) * wrapBeat(beat, 65536) * 0.25;
            const int step = static_cast<int>(std::floor(position));
            if (step != euclidStep[n])
            {
                euclidStep[n] = step;
                if (euclidIsHit(step, s.euHits, s.euSteps))
                    lfoHeld[n] = 1.0f;
            }
            lfoHeld[n] = flushTiny(lfoHeld[n] * std::exp(-tick / (sampleRate * 0.12f)));
            out = 2.0f * lfoHeld[n] - 1.0f;
            break;
        }
        default:
            break;
    }

    if (s.smooth > 0.0f)
    {
        lfoSmoothed[n] = flushTiny(lfoSmoothed[n] + (1.0f - 0.98f * s.smooth) * (out - lfoSmoothed[n]));
        out = lfoSmoothed[n];
    }
    return out;
}

uint32_t sourcesRead(const Patch& patch)
{
    uint32_t read = 0;
    for (const ModRoute& route : patch.routes)
        read |= 1u << route.source;
    return read;
}

void Voice::updateModulation(const Patch& patch, float bpm, double beat, float wheel)
{
    updateModulation(patch, bpm, beat, wheel, sourcesRead(patch), laneCache);
}

void Voice::updateModulation(const Patch& patch, float bpm, double beat, float wheel, uint32_t read,
                             LaneHitCache* lanes)
{
    using namespace modDest;
    // Sources that no route reads are evaluated only as far as their state needs.
    auto wanted = [read](int source) { return (read >> source & 1u) != 0; };

    float src[modSource::count];
    for (int n = 0; n < 4; ++n)
        src[modSource::lfo1 + n] = lfoValue(patch.lfo[n], n, bpm, beat, wanted(modSource::lfo1 + n));
    src[modSource::ampEnvelope] = envValue[0];
    src[modSource::env2] = envValue[1];
    src[modSource::env3] = envValue[2];
    src[modSource::velocity] = velocity;
    src[modSource::note] = static_cast<float>(note - 60) / 24.0f;
    src[modSource::wheel] = wheel;
    for (int i = 0; i < 4; ++i)
        src[modSource::macro1 + i] = patch.macros[i];
    src[modSource::random] = noteRandom * 2.0f - 1.0f;
    for (int i = 0; i < 3; ++i)  // a lane keeps no state but its search cache
        src[modSource::lane1 + i] =
            wanted(modSource::lane1 + i) ? laneValue(patch.lanes[i], i, beat, bpm, patch.magi, lanes[i]) : 0.0f;

    float m[modDest::count] = {};
    for (const ModRoute& route : patch.routes)
        m[route.destination] += src[route.source] * route.amount;

    const float fineTuning = m[fine] * 0.5f;
    destValue[aPosition] = clampTo(patch.oscA.pos + m[aPosition], 0.0f, 1.0f);
    destValue[aWarp] = clampTo(patch.oscA.warpAmt + m[aWarp], 0.0f, 1.0f);
    destValue[aPitch] = m[aPitch] * 24.0f + fineTuning;
    destValue[aLevel] = clampTo(patch.oscA.level + m[aLevel], 0.0f, 1.5f);
    destValue[bPosition] = clampTo(patch.oscB.pos + m[bPosition], 0.0f, 1.0f);
    destValue[bWarp] = clampTo(patch.oscB.warpAmt + m[bWarp], 0.0f, 1.0f);
    destValue[bPitch] = m[bPitch] * 24.0f + fineTuning;
    destValue[bLevel] = clampTo(patch.oscB.level + m[bLevel], 0.0f, 1.5f);
    destValue[sub] = clampTo(patch.sub + m[sub], 0.0f, 1.0f);
    destValue[noise] = clampTo(patch.noise + m[noise], 0.0f, 1.0f);

    // Cutoff: key tracking around 261.6 Hz, filter envelope of +-6 octaves, 5 octaves per route unit.
    const uint32_t trackKey[2] = { bitsOf(patch.keytrack), bitsOf(frequency) };
    if (!keyTrackValid || std::memcmp(trackKey, keyTrackKey, sizeof trackKey) != 0)
    {
        keyTrack = std::exp2(patch.keytrack * std::log2(std::max(frequency, 20.0f) / 261.6f));
        std::memcpy(keyTrackKey, trackKey, sizeof trackKey);
        keyTrackValid = true;
    }
    const float track = keyTrack;
    float fc = patch.cutoff * track * std::exp2(patch.fenvAmt * envValue[1] * 6.0f + m[cutoff] * 5.0f);
    const float top = 0.45f * sampleRate;
    fc = fc > top ? top : (fc >= 20.0f ? fc : 20.0f);  // a value that is not a number also gives 20
    destValue[cutoff] = fc;

    destValue[resonance] = clampTo(patch.res + m[resonance], 0.0f, 0.98f);
    destValue[drive] = clampTo(patch.drive + m[drive], 0.0f, 1.0f);
    destValue[volume] = clampTo(1.0f + m[volume], 0.0f, 2.0f);
    destValue[pan] = m[pan];

    if (fc != filterCoefCutoff || sampleRate != filterCoefRate)
    {
        filterCoef = std::tan(fc * 3.14159274f / sampleRate);
        filterCoefCutoff = fc;
        filterCoefRate = sampleRate;
    }
}
