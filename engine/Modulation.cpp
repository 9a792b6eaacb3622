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

// Values of every destination, each for the voices of a modulation step side by side, L lanes.
template <int L>
using DestinationLanes = float[modDest::count][L];

// Every destination but the cutoff from its route sums m[d]: the patch's base plus the sum within
// the destination's range; pitch in semitones, with half a semitone of fine tuning per unit. Lane
// by lane, all lanes; destination d of lane v goes to dest[d x L + v].
template <int L>
void setDestinations(float* dest, const Patch& patch, const DestinationLanes<L>& m)
{
    using namespace modDest;
    auto to = [dest](int d, int v) -> float& { return dest[d * L + v]; };
    for (int v = 0; v < L; ++v)
    {
        const float fineTuning = m[fine][v] * fineSemitonesPerUnit;
        to(aPosition, v) = clampTo(patch.oscA.pos + m[aPosition][v], 0.0f, 1.0f);
        to(aWarp, v) = clampTo(patch.oscA.warpAmt + m[aWarp][v], 0.0f, 1.0f);
        to(aPitch, v) = m[aPitch][v] * pitchSemitonesPerUnit + fineTuning;
        to(aLevel, v) = clampTo(patch.oscA.level + m[aLevel][v], 0.0f, highestOscillatorLevel);
        to(bPosition, v) = clampTo(patch.oscB.pos + m[bPosition][v], 0.0f, 1.0f);
        to(bWarp, v) = clampTo(patch.oscB.warpAmt + m[bWarp][v], 0.0f, 1.0f);
        to(bPitch, v) = m[bPitch][v] * pitchSemitonesPerUnit + fineTuning;
        to(bLevel, v) = clampTo(patch.oscB.level + m[bLevel][v], 0.0f, highestOscillatorLevel);
        to(sub, v) = clampTo(patch.sub + m[sub][v], 0.0f, 1.0f);
        to(noise, v) = clampTo(patch.noise + m[noise][v], 0.0f, 1.0f);
        to(resonance, v) = clampTo(patch.res + m[resonance][v], 0.0f, highestResonance);
        to(drive, v) = clampTo(patch.drive + m[drive][v], 0.0f, 1.0f);
        to(volume, v) = clampTo(1.0f + m[volume][v], 0.0f, highestVolume);
        to(pan, v) = m[pan][v];
    }
}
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
    Voice* self = this;
    updateModulations(&self, 1, patch, bpm, beat, wheel, read, lanes);
}

// The voice's own sources but the LFOs into src[s x stride].
void Voice::readSources(const Patch& patch, float wheel, float* src, int stride)
{
    auto at = [src, stride](int source) -> float& { return src[source * stride]; };
    at(modSource::ampEnvelope) = envelopes[0].value();
    at(modSource::env2) = envelopes[1].value();
    at(modSource::env3) = envelopes[2].value();
    at(modSource::velocity) = velocity;
    at(modSource::note) = static_cast<float>(note - middleC) / noteSourceSpan;
    at(modSource::wheel) = wheel;
    for (int i = 0; i < 4; ++i)
        at(modSource::macro1 + i) = patch.macros[i];
    at(modSource::random) = noteRandom * 2.0f - 1.0f;
}

// The voices side by side, one per lane of L, at one rate: the LFOs of the voices together, each
// voice's other sources, the rhythm lanes once for all (they share the beat position), the route
// sums and the destinations lane by lane, then each voice's cutoff. Every lane's arithmetic is the
// one voice's.
template <int L>
void Voice::modulationStep(Voice* const* voices, int n, const Patch& patch, float bpm, double beat, float wheel,
                           uint32_t read, LaneHitCache* lanes)
{
    if constexpr (L == 1)
        n = 1;
    alignas(4 * L) float src[modSource::count][L];
    if (n < L)
        std::memset(src, 0, sizeof src);  // lanes past the voices
    // The LFOs move on by the tick; one that no route reads (bit s of read clear) is evaluated only
    // as far as its state needs.
    const LfoClock clock = { voices[0]->sampleRate, bpm, beat };
    uint32_t* rngs[L];
    for (int v = 0; v < n; ++v)
        rngs[v] = &voices[v]->rngState;
    for (int k = 0; k < 4; ++k)
    {
        const bool wanted = (read >> (modSource::lfo1 + k) & 1u) != 0;
        if constexpr (L == 1)
            src[modSource::lfo1 + k][0] = voices[0]->lfo[k].next(patch.lfo[k], clock, *rngs[0], wanted);
        else
        {
            Lfo* lfos[L];
            for (int v = 0; v < n; ++v)
                lfos[v] = &voices[v]->lfo[k];
            Lfo::nextOfMany(lfos, n, patch.lfo[k], clock, rngs, wanted, src[modSource::lfo1 + k], 1);
        }
    }
    for (int v = 0; v < n; ++v)
        voices[v]->readSources(patch, wheel, &src[0][v], L);
    for (int i = 0; i < 3; ++i)  // a lane keeps no state but its search cache
        if ((read >> (modSource::lane1 + i) & 1u) != 0)
            std::fill(std::begin(src[modSource::lane1 + i]), std::end(src[modSource::lane1 + i]),
                      laneValue(patch.lanes[i], i, beat, bpm, patch.magi, lanes[i]));

    alignas(4 * L) DestinationLanes<L> m = {};
    for (const ModRoute& route : patch.routes)
    {
        const float* from = src[route.source];
        float* to = m[route.destination];
        const float amount = route.amount;
        for (int v = 0; v < L; ++v)
            to[v] += from[v] * amount;
    }

    if constexpr (L == 1)
        setDestinations<1>(voices[0]->destValue, patch, m);  // a voice's own values are one lane
    else
    {
        alignas(4 * L) DestinationLanes<L> dest;
        setDestinations<L>(&dest[0][0], patch, m);
        for (int v = 0; v < n; ++v)
            for (int d = 0; d < modDest::fine; ++d)
                if (d != modDest::cutoff)
                    voices[v]->destValue[d] = dest[d][v];
    }
    for (int v = 0; v < n; ++v)
        voices[v]->setCutoff(patch, m[modDest::cutoff][v]);
}

void Voice::updateModulations(Voice* const* voices, int n, const Patch& patch, float bpm, double beat,
                              float wheel, uint32_t read, LaneHitCache* lanes)
{
    if (n <= 0)
        return;
    if (n == 1)
        modulationStep<1>(voices, n, patch, bpm, beat, wheel, read, lanes);
    else if (n <= 4)
        modulationStep<4>(voices, n, patch, bpm, beat, wheel, read, lanes);
    else
        modulationStep<maxTogether>(voices, std::min(n, maxTogether), patch, bpm, beat, wheel, read, lanes);
}
