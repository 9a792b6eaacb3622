#include "Voice.h"
#include "Bits.h"
#include "ParameterTable.h"
#include "RhythmLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float pitchSemitonesPerUnit = 24.0f;
constexpr float fineSemitonesPerUnit = 0.5f;
constexpr float highestOscillatorLevel = 1.5f;  // modulation lifts a level above its knob's top
constexpr float highestVolume = 2.0f;           // the volume destination's factor
constexpr int middleC = 60;                     // the note source is 0 here ...
constexpr float noteSourceSpan = 24.0f;         // ... and 1 this many semitones up
constexpr float keyTrackCentre = 261.6f;        // Hz: key tracking leaves the cutoff here
constexpr float lowestTrackedFrequency = 20.0f;
constexpr float filterEnvelopeOctaves = 6.0f;   // at a full filter-envelope amount
constexpr float cutoffOctavesPerUnit = 5.0f;    // of the cutoff's route sum
constexpr float highestCutoffPerRate = 0.45f;   // of the sample rate
constexpr float pi = 3.14159274f;

// std::clamp with the comparisons the other way round: the same value for every number, and it
// keeps the destination step shorter.
inline float clampTo(float v, float lo, float hi)
{
    return v > hi ? hi : (v < lo ? lo : v);
}

// Every destination but the cutoff from its route sum m[d]: the patch's base plus the sum within
// the destination's range; pitch in semitones, with half a semitone of fine tuning per unit.
void setDestinations(float* dest, const Patch& patch, const float* m)
{
    using namespace modDest;
    const float fineTuning = m[fine] * fineSemitonesPerUnit;
    dest[aPosition] = clampTo(patch.oscA.pos + m[aPosition], 0.0f, 1.0f);
    dest[aWarp] = clampTo(patch.oscA.warpAmt + m[aWarp], 0.0f, 1.0f);
    dest[aPitch] = m[aPitch] * pitchSemitonesPerUnit + fineTuning;
    dest[aLevel] = clampTo(patch.oscA.level + m[aLevel], 0.0f, highestOscillatorLevel);
    dest[bPosition] = clampTo(patch.oscB.pos + m[bPosition], 0.0f, 1.0f);
    dest[bWarp] = clampTo(patch.oscB.warpAmt + m[bWarp], 0.0f, 1.0f);
    dest[bPitch] = m[bPitch] * pitchSemitonesPerUnit + fineTuning;
    dest[bLevel] = clampTo(patch.oscB.level + m[bLevel], 0.0f, highestOscillatorLevel);
    dest[sub] = clampTo(patch.sub + m[sub], 0.0f, 1.0f);
    dest[noise] = clampTo(patch.noise + m[noise], 0.0f, 1.0f);
    dest[resonance] = clampTo(patch.res + m[resonance], 0.0f, highestResonance);
    dest[drive] = clampTo(patch.drive + m[drive], 0.0f, 1.0f);
    dest[volume] = clampTo(1.0f + m[volume], 0.0f, highestVolume);
    dest[pan] = m[pan];
}
}

// The value of every modulation source at this tick, into src; the LFOs move on by the tick.
// Sources that no route reads (bit s of read clear) are evaluated only as far as their state needs.
void Voice::readSources(const Patch& patch, float bpm, double beat, float wheel, uint32_t read, LaneHitCache* lanes,
                        float* src)
{
    auto wanted = [read](int source) { return (read >> source & 1u) != 0; };
    const LfoClock clock = { sampleRate, bpm, beat };
    for (int n = 0; n < 4; ++n)
        src[modSource::lfo1 + n] = lfo[n].next(patch.lfo[n], clock, rngState, wanted(modSource::lfo1 + n));
    src[modSource::ampEnvelope] = envelopes[0].value();
    src[modSource::env2] = envelopes[1].value();
    src[modSource::env3] = envelopes[2].value();
    src[modSource::velocity] = velocity;
    src[modSource::note] = static_cast<float>(note - middleC) / noteSourceSpan;
    src[modSource::wheel] = wheel;
    for (int i = 0; i < 4; ++i)
        src[modSource::macro1 + i] = patch.macros[i];
    src[modSource::random] = noteRandom * 2.0f - 1.0f;
    for (int i = 0; i < 3; ++i)  // a lane keeps no state but its search cache
        src[modSource::lane1 + i] =
            wanted(modSource::lane1 + i) ? laneValue(patch.lanes[i], i, beat, bpm, patch.magi, lanes[i]) : 0.0f;
}

// The cutoff's key tracking around 261.6 Hz, formed again only when the amount or the voice's
// frequency changes.
float Voice::keyTracking(const Patch& patch)
{
    const uint32_t trackKey[2] = { bitsOf(patch.keytrack), bitsOf(frequency) };
    if (!keyTrackValid || std::memcmp(trackKey, keyTrackKey, sizeof trackKey) != 0)
    {
        keyTrack = std::exp2(patch.keytrack * std::log2(std::max(frequency, lowestTrackedFrequency) / keyTrackCentre));
        std::memcpy(keyTrackKey, trackKey, sizeof trackKey);
        keyTrackValid = true;
    }
    return keyTrack;
}

// Cutoff from its route sum: key tracking, filter envelope of +-6 octaves, 5 octaves per route
// unit, within 20 Hz and 0.45 x the rate; the filter coefficient is formed again only when the
// cutoff or the rate changes.
void Voice::setCutoff(const Patch& patch, float routed)
{
    const float track = keyTracking(patch);
    const float octaves = patch.fenvAmt * envelopes[1].value() * filterEnvelopeOctaves + routed * cutoffOctavesPerUnit;
    float fc = patch.cutoff * track * std::exp2(octaves);
    const float top = highestCutoffPerRate * sampleRate;
    fc = fc > top ? top : (fc >= lowestCutoff ? fc : lowestCutoff);  // a value that is not a number gives the lowest
    destValue[modDest::cutoff] = fc;

    if (fc != filterCoefCutoff || sampleRate != filterCoefRate)
    {
        filterCoef = std::tan(fc * pi / sampleRate);
        filterCoefCutoff = fc;
        filterCoefRate = sampleRate;
    }
}

uint32_t sourcesRead(const Patch& patch)
{
    uint32_t read = 0;
    for (const ModRoute& route : patch.routes)
        read |= 1u << route.source;
    return read;
}

void Voice::updateModulation(const Patch& patch, float bpm, double beat, float wheel, uint32_t read,
                             LaneHitCache* lanes)
{
    float src[modSource::count];
    readSources(patch, bpm, beat, wheel, read, lanes, src);

    float m[modDest::count] = {};
    for (const ModRoute& route : patch.routes)
        m[route.destination] += src[route.source] * route.amount;

    setDestinations(destValue, patch, m);
    setCutoff(patch, m[modDest::cutoff]);
}
