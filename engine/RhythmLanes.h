#pragma once

#include "Patch.h"

#include <cstdint>

// Steps per beat of a lane rate.
constexpr double laneStepsPerBeatForRate(LaneRate rate)
{
    switch (rate)
    {
        case LaneRate::sixteenth: return 4.0;
        case LaneRate::eighth: return 2.0;
        case LaneRate::sixteenthTriplet: return 6.0;
        case LaneRate::thirtySecond: return 8.0;
        case LaneRate::eighthTriplet: break;
    }
    return 3.0;
}

// Beat positions come from a host and can be of any size. One beyond +-2^24 beats is brought
// within one period of periodBars bars (a whole number of bars after which the pattern repeats)
// by whole periods, so that step numbers fit an int; smaller ones come back unchanged and one that
// is not a finite number gives 0. periodBars is at most 2^21.
double wrapBeat(double beat, int periodBars);

// Euclidean pattern test: hits spread as evenly as whole steps allow over `steps`, with a hit on
// position 0. Any position is reduced into the pattern first (negative ones count back from its end).
// Hits at or above steps make every step a hit; no hits, or no steps, none.
inline bool euclidIsHit(int position, int hits, int steps)
{
    if (steps <= 0 || hits <= 0)
        return false;
    const int k = hits < steps ? hits : steps;
    const int q = ((position % steps) + steps) % steps;
    return (q * k) % steps < k;
}

// Whether step `step` of a lane pattern with the given length, hits and rotation is a hit.
inline bool laneStepIsHit(int step, int steps, int hits, int rot)
{
    return euclidIsHit(step - rot, hits, steps);
}

// The hashed per-bar values of one lane: gate 0-65535, rotation shift 0-4, hit change -1..1.
struct LaneBarHash
{
    uint32_t gate;
    int rotShift;
    int hitChange;
};

LaneBarHash laneBarHash(int laneIndex, int bar);

// Hits and rotation of a lane in one bar. When magi is above the bar's gate (as a fraction of 65535)
// the bar is varied: rotated by the shift and given one hit fewer, the same or one more. Hits are
// then clamped to 0..steps; the rotation is left unreduced. Shared by the engine and the lane display.
void laneBarVariation(const LaneSettings& lane, int laneIndex, int bar, float magi, int& hits, int& rot);

// Value 0-1 of a rhythm lane at a beat position: 1 at the start of a hit step, decaying
// exponentially in real time until the next hit. Pure; keeps no state.
float laneValue(const LaneSettings& lane, int laneIndex, double beat, float bpm, float magi);

// The most recent hit a rhythm lane found, with what it was found from: the lane's step and its
// pattern settings and variation amount. The hit stays the same while these do. Beside it the
// value of the last call with all of that call's arguments, so that voices ticking at the same
// moment share one evaluation.
struct LaneHitCache
{
    static constexpr int keyWords = 6;  // step, steps, hits, rot, rate, magi bits
    int32_t key[keyWords] = {};
    int hit = 0;
    bool valid = false;

    // The last call: bit patterns of the beat position, tempo, variation amount and decay, the
    // pattern settings and the lane index.
    uint64_t beatBits = 0;
    uint32_t bpmBits = 0, magiBits = 0, decayBits = 0;
    int steps = 0, hits = 0, rot = 0, laneIndex = 0;
    LaneRate rate = LaneRate::sixteenth;
    float value = 0.0f;
    bool valueValid = false;
};

// laneValue, reusing the hit search of the previous call while the lane's step and pattern stay,
// and its value when every argument is the same.
float laneValue(const LaneSettings& lane, int laneIndex, double beat, float bpm, float magi, LaneHitCache& cache);
