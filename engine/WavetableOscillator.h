#pragma once

#include "Choices.h"
#include "VectorWidth.h"
#include "Wavetable.h"

#include <cstdint>

struct Patch;

// Values of one wavetable oscillator that depend only on its inputs, not on the running sample.
// Each is made again only when an input it follows differs bitwise from the one it was made from,
// so holding them never changes a result; between two modulation ticks they are simply reused.
struct OscillatorCache
{
    static constexpr int maxCopies = 8;
    static constexpr int maxLanes = 16;  // of the widest vectors
    static constexpr int keyWords = 16;

    // What the values were made from, as bit patterns, four words at a time: the unison settings
    // (uni, detune, blend, width); the modulated position, warp amount, pitch and level; octave,
    // semitones, fine tune and the effective warp mode; the voice frequency and the sample rate.
    alignas(16) uint32_t key[keyWords] = {};
    bool valid = false;

    // From the settings and the modulated values.
    int count = 1;          // unison copies, 1-8
    int lanes = 1;          // lanes per sample: the count rounded up to 1, 2, 4 or 8
    float rootCount = 1.0f; // sqrt(count)
    WarpMode mode = WarpMode::none;  // effective warp mode
    int frameOffset = 0;    // offset of the two crossfaded frames in a level of the frame pairs
    float tuning = 1.0f;    // ratio of the base frequency to the voice frequency
    float scale = 0.0f;     // level / rootCount
    float mipFactor = 1.0f; // g of the level choice
    float warpA = 0.0f;     // the warp's coefficients (see the warp rules)
    float warpB = 0.0f;
    float frameKeep = 1.0f; // weight of the first frame, 1 - fr
    float frameMix = 0.0f;  // weight of the second frame, fr
    alignas(32) float detune[maxCopies] = {};     // 2^(h x detune x 0.5 / 12) per copy
    alignas(32) float gainLeft[maxCopies] = {};   // (1 - w) x gain per copy, 0 beyond the count
    alignas(32) float gainRight[maxCopies] = {};  // (1 + w) x gain per copy, 0 beyond the count
    alignas(32) int32_t active[maxCopies] = {};   // all bits set for the copies that play

    // From the voice frequency as well.
    alignas(32) float increment[maxCopies] = {};      // phase step per sample, 0 beyond the count
    alignas(64) int32_t laneOffset[maxLanes] = {};    // level plus frame offset of copy k % lanes in lane k
};

// The running state of a voice's two wavetable oscillators, A and B: the phases of their unison
// copies, the values held from their inputs, and the FM source (B's first copy as A last heard it).
class OscillatorState
{
public:
    // A new phase for every copy, A's and B's in turn.
    void randomizePhases(uint32_t& rngState);

    // Both oscillators over count samples, A then B, with the voice frequency frequency[i] at
    // sample i, added to accLeft[i] and accRight[i]. The modulated inputs are the voice's
    // destination values; B's first copy is A's FM source.
    void render(const Patch& patch, const WavetableBank& bank, const float* destValue, float sampleRate,
                VectorWidth width, const float* frequency, float* accLeft, float* accRight, int count);

private:
    friend struct OscillatorStateProbe;  // tests read and seed the phases and the FM source

    float phasesA[OscillatorCache::maxCopies] = {};
    float phasesB[OscillatorCache::maxCopies] = {};
    OscillatorCache cache[2];  // A's, then B's
    float fmSource = 0.0f;
};
