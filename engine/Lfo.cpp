#include "Lfo.h"
#include "Denormals.h"
#include "LfoShapes.h"
#include "ModulationTick.h"
#include "Random.h"
#include "RhythmLanes.h"

#include <algorithm>
#include <cmath>

namespace
{
// Samples an LFO advances by per value: one modulation tick.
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
}

Lfo::Lfo(int index) : chaosStart(static_cast<float>(index + 1)), chaosX(chaosStart)
{
}

void Lfo::start(const LfoSettings& settings)
{
    if (!settings.retrig)
        return;
    phase = 0.0f;
    held = 0.0f;
    bounceHeight = 1.0f;
    bounceVelocity = 0.0f;
}

float Lfo::next(const LfoSettings& s, const LfoClock& clock, uint32_t& rng, bool wanted)
{
    Lfo* self = this;
    uint32_t* rngs = &rng;
    float value;
    nextOfEach(&self, 1, s, clock, &rngs, wanted, &value, 1);
    return value;
}

void Lfo::nextOfMany(Lfo* const* lfos, int n, const LfoSettings& s, const LfoClock& clock, uint32_t* const* rngs,
                     bool wanted, float* values, int stride)
{
    nextOfEach(lfos, n, s, clock, rngs, wanted, values, stride);
}

// next() of each LFO, what they share formed once: the rate, the shape's choice, the chaos's steps,
// the Euclidean step and decay.
VELMORAN_INLINE void Lfo::nextOfEach(Lfo* const* lfos, int n, const LfoSettings& s, const LfoClock& clock,
                                     uint32_t* const* rngs, bool wanted, float* values, int stride)
{
    const float rate = s.sync ? clock.bpm / 60.0f / std::max(s.beats, 0.03f) : s.rate;
    auto each = [&](auto value) {
        for (int v = 0; v < n; ++v)
        {
            Lfo& lfo = *lfos[v];
            const bool newCycle = lfo.advance(rate, clock.sampleRate);
            const float x = value(lfo, newCycle, *rngs[v]);
            values[v * stride] = s.smooth > 0.0f ? lfo.smoothed(x, s.smooth) : x;
        }
    };
    switch (s.shape)
    {
        case LfoShape::sine:
        case LfoShape::triangle:
        case LfoShape::saw:
        case LfoShape::square:
        {
            const bool evaluated = wanted || s.smooth > 0.0f;
            return each(
                [&](Lfo& lfo, bool, uint32_t&) { return evaluated ? lfoPhaseShape(s.shape, lfo.phase) : 0.0f; });
        }
        case LfoShape::sampleHold:
        case LfoShape::glide:
        {
            const bool glide = s.shape == LfoShape::glide;
            return each(
                [&](Lfo& lfo, bool newCycle, uint32_t& rng) { return lfo.randomLevel(glide, newCycle, rng); });
        }
        case LfoShape::bounce:
            return each(
                [&](Lfo& lfo, bool newCycle, uint32_t&) { return lfo.bounce(rate, clock.sampleRate, newCycle); });
        case LfoShape::chaos:
        {
            const ChaosSteps steps = chaosSteps(rate, clock.sampleRate);
            return each([&](Lfo& lfo, bool, uint32_t&) { return lfo.chaos(steps); });
        }
        case LfoShape::euclid:
            break;
    }
    const int step = euclidStepAt(s, clock.beat);
    const float decay = std::exp(-tick / (clock.sampleRate * 0.12f));
    each([&](Lfo& lfo, bool, uint32_t&) { return lfo.euclid(s, step, decay); });
}

bool Lfo::advance(float rate, float sampleRate)
{
    float p = phase + rate * tick / sampleRate;
    const bool newCycle = p >= 1.0f;
    if (newCycle)
        p -= std::floor(p);
    phase = p;
    return newCycle;
}

// Sample & hold keeps a level drawn at each new cycle; glide moves to it from the one before.
float Lfo::randomLevel(bool glide, bool newCycle, uint32_t& rng)
{
    if (newCycle)
    {
        if (glide)
            previous = held;
        held = 2.0f * nextUnit(rng) - 1.0f;
    }
    return glide ? lfoGlide(previous, held, phase) : held;
}

// A ball dropped from height 1 at each new cycle, falling under gravity 30 r^2 and bouncing back
// with 0.72 of its speed.
float Lfo::bounce(float rate, float sampleRate, bool newCycle)
{
    if (newCycle)
    {
        bounceHeight = 1.0f;
        bounceVelocity = 0.0f;
    }
    const float dt = tick / sampleRate;
    bounceVelocity -= rate * 30.0f * rate * dt;
    bounceHeight += bounceVelocity * dt;
    if (bounceHeight < 0.0f)
    {
        bounceHeight = -bounceHeight;
        bounceVelocity = -bounceVelocity * 0.72f;
    }
    return 2.0f * bounceHeight - 1.0f;
}

// Lorenz attractor: one Euler step of l per tick. Above the largest stable step the tick takes
// equal sub-steps instead, so the chaos keeps following the rate.
Lfo::ChaosSteps Lfo::chaosSteps(float rate, float sampleRate)
{
    const float l = rate * 0.0008f * tick * 48000.0f / sampleRate;
    int subSteps = 1;
    float h = l;
    if (l > chaosMaxStep)
    {
        const float needed = std::ceil(l / chaosSubStep);
        subSteps = needed < static_cast<float>(chaosMaxSubSteps) ? static_cast<int>(needed) : chaosMaxSubSteps;
        h = std::min(l / static_cast<float>(subSteps), chaosSubStep);
    }
    return { h, subSteps };
}

float Lfo::chaos(ChaosSteps steps)
{
    lorenzSteps(steps.step, steps.count);
    return std::clamp(chaosX / 20.0f, -1.0f, 1.0f);
}

void Lfo::lorenzSteps(float h, int count)
{
    float nx = chaosX;
    float ny = chaosY;
    float nz = chaosZ;
    for (int k = 0; k < count; ++k)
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
        nx = chaosStart;
        ny = 1.0f;
        nz = 20.0f;
    }
    chaosX = nx;
    chaosY = ny;
    chaosZ = nz;
}

// Euclidean pulse locked to the beat: a bar of 4 beats holds euSteps steps, so the pattern repeats
// every bar. A hit sets the pulse to 1; it dies away over 0.12 s (decay per tick).
int Lfo::euclidStepAt(const LfoSettings& s, double beat)
{
    const double position = static_cast<double>(s.euSteps) * wrapBeat(beat, 65536) * 0.25;
    return static_cast<int>(std::floor(position));
}

float Lfo::euclid(const LfoSettings& s, int step, float decay)
{
    if (step != euclidStep)
    {
        euclidStep = step;
        if (euclidIsHit(step, s.euHits, s.euSteps))
            held = 1.0f;
    }
    held = flushTiny(held * decay);
    return 2.0f * held - 1.0f;
}

float Lfo::smoothed(float value, float smooth)
{
    smoothedValue = flushTiny(smoothedValue + (1.0f - 0.98f * smooth) * (value - smoothedValue));
    return smoothedValue;
}
