#include "RhythmLanes.h"
#include "Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

double wrapBeat(double beat, int periodBars)
{
    if (!std::isfinite(beat))
        return 0.0;
    if (std::fabs(beat) < 16777216.0)
        return beat;
    const double period = 4.0 * periodBars;
    return beat - std::floor(beat / period) * period;
}

namespace
{
// Hash inputs of a lane and a bar; the bar is taken as its two's-complement pattern.
inline uint32_t laneKey(int laneIndex) { return static_cast<uint32_t>(laneIndex) * 0x85EBCA77u; }
inline uint32_t barKey(int bar) { return static_cast<uint32_t>(bar) * 0x9E3779B1u; }

inline uint32_t gateOf(uint32_t a, uint32_t b) { return mixHash((a - 0x7D0F0D20u) ^ b) & 0xFFFFu; }
inline int rotShiftOf(uint32_t a, uint32_t b) { return static_cast<int>(mixHash((a - 0x74017438u) ^ b) % 5u); }
inline int hitChangeOf(uint32_t a, uint32_t b) { return static_cast<int>(mixHash((a + 0x6B41C904u) ^ b) % 3u) - 1; }
}

LaneBarHash laneBarHash(int laneIndex, int bar)
{
    const uint32_t a = laneKey(laneIndex);
    const uint32_t b = barKey(bar);
    return { gateOf(a, b), rotShiftOf(a, b), hitChangeOf(a, b) };
}

void laneBarVariation(const LaneSettings& lane, int laneIndex, int bar, float magi, int& hits, int& rot)
{
    hits = lane.hits;
    rot = lane.rot;
    if (magi > 0.0f)
    {
        const uint32_t a = laneKey(laneIndex);
        const uint32_t b = barKey(bar);
        if (magi > static_cast<float>(gateOf(a, b)) / 65535.0f)
        {
            rot += rotShiftOf(a, b);
            hits += hitChangeOf(a, b);
        }
    }
    hits = hits > lane.steps ? lane.steps : (hits < 0 ? 0 : hits);
}

namespace
{
constexpr int noHit = -2147483647 - 1;

// The most recent hit step from step s back over 64 steps, or noHit; each step is judged by the
// pattern of its own bar. Every rate has a whole number of steps per bar, so the bar can be
// followed step by step.
int recentHit(const LaneSettings& lane, int laneIndex, int s, double r, float magi)
{
    const int stepsPerBar = static_cast<int>(4.0 * r);
    int bar = static_cast<int>(std::floor(s / (4.0 * r)));
    int barStart = bar * stepsPerBar;
    int hits = 0;
    int rot = 0;
    laneBarVariation(lane, laneIndex, bar, magi, hits, rot);

    for (int k = s; k > s - 64; --k)
    {
        if (k < barStart)
        {
            --bar;
            barStart -= stepsPerBar;
            laneBarVariation(lane, laneIndex, bar, magi, hits, rot);
        }
        if (hits == 0)
        {
            k = barStart;  // nothing to find in this bar
            continue;
        }
        if (laneStepIsHit(k, lane.steps, hits, rot))
            return k;
    }
    return noHit;
}

// The step position of a beat position: steps since beat 0, wrapped by whole patterns (and whole
// bars) when the position is too large for an int step number.
double stepPosition(const LaneSettings& lane, double beat, double r)
{
    if (std::fabs(beat) < 16777216.0)
        return r * beat;  // what wrapBeat leaves unchanged
    const int stepsPerBar = static_cast<int>(4.0 * r);
    const int patternBars = lane.steps > 0 ? lane.steps / std::gcd(lane.steps, stepsPerBar) : 1;
    return r * wrapBeat(beat, patternBars * 65536);
}

// The value at step position pos of a lane whose last hit was step k.
float valueSinceHit(const LaneSettings& lane, int k, double pos, double r, float bpm)
{
    if (k == noHit)
        return 0.0f;
    // At the very start of the step the elapsed time is 0 even when the tempo is 0.
    const double beatsSince = (pos - k) / r;
    const double t = beatsSince > 0.0 ? beatsSince * 60.0 / bpm : 0.0;
    return static_cast<float>(std::exp(-t / static_cast<double>(std::max(lane.decay, 0.01f))));
}
}

float laneValue(const LaneSettings& lane, int laneIndex, double beat, float bpm, float magi)
{
    if (!lane.on || !(beat >= 0.0 && std::isfinite(beat)))  // before beat 0, or not a position
        return 0.0f;

    const double r = laneStepsPerBeatForRate(lane.rate);
    const double pos = stepPosition(lane, beat, r);
    const int s = static_cast<int>(std::floor(pos));
    return valueSinceHit(lane, recentHit(lane, laneIndex, s, r, magi), pos, r, bpm);
}

float laneValue(const LaneSettings& lane, int laneIndex, double beat, float bpm, float magi, LaneHitCache& cache)
{
    if (!lane.on || !(beat >= 0.0 && std::isfinite(beat)))  // before beat 0, or not a position
        return 0.0f;

    uint64_t beatBits;
    uint32_t bpmBits, magiBits, decayBits;
    std::memcpy(&beatBits, &beat, sizeof beatBits);
    std::memcpy(&bpmBits, &bpm, sizeof bpmBits);
    std::memcpy(&magiBits, &magi, sizeof magiBits);
    std::memcpy(&decayBits, &lane.decay, sizeof decayBits);
    if (cache.valueValid && cache.beatBits == beatBits && cache.bpmBits == bpmBits && cache.magiBits == magiBits
        && cache.decayBits == decayBits && cache.steps == lane.steps && cache.hits == lane.hits
        && cache.rot == lane.rot && cache.rate == lane.rate && cache.laneIndex == laneIndex)
        return cache.value;
    cache.beatBits = beatBits;
    cache.bpmBits = bpmBits;
    cache.magiBits = magiBits;
    cache.decayBits = decayBits;
    cache.steps = lane.steps;
    cache.hits = lane.hits;
    cache.rot = lane.rot;
    cache.rate = lane.rate;
    cache.laneIndex = laneIndex;
    cache.valueValid = true;

    const double r = laneStepsPerBeatForRate(lane.rate);
    const double pos = stepPosition(lane, beat, r);
    const int s = static_cast<int>(std::floor(pos));
    const int32_t key[LaneHitCache::keyWords] = { s, lane.steps, lane.hits, lane.rot, choiceIndex(lane.rate),
                                                  static_cast<int32_t>(magiBits) };
    if (!cache.valid || std::memcmp(key, cache.key, sizeof key) != 0)
    {
        cache.hit = recentHit(lane, laneIndex, s, r, magi);
        std::memcpy(cache.key, key, sizeof key);
        cache.valid = true;
    }
    cache.value = valueSinceHit(lane, cache.hit, pos, r, bpm);
    return cache.value;
}
