#pragma once

#include "Patch.h"

#include <cstdint>

// What an LFO runs by at a tick: the voice's sample rate, the tempo and the beat position.
struct LfoClock
{
    float sampleRate;
    float bpm;
    double beat;
};

// One LFO of a voice: its phase and the running values of its shapes, advanced one modulation
// tick per value.
class Lfo
{
public:
    // LFO `index` (0-3) of its voice: its chaos starts, and restarts, at x = index + 1.
    explicit Lfo(int index);

    // A new note: when the settings retrigger, the cycle starts over from a held value of 0 and
    // the ball is dropped again.
    void start(const LfoSettings& settings);

    // The value one tick on. The random shapes draw from rng, the voice's random state, at each
    // new cycle. When the value is not wanted, a shape that is a plain function of the phase is
    // not evaluated (0 is returned); the state advances all the same.
    float next(const LfoSettings& settings, const LfoClock& clock, uint32_t& rng, bool wanted = true);

    // next() of n LFOs with the same settings and clock, the LFO of lfos[v] drawing from rngs[v];
    // its value goes to values[v x stride].
    static void nextOfMany(Lfo* const* lfos, int n, const LfoSettings& settings, const LfoClock& clock,
                           uint32_t* const* rngs, bool wanted, float* values, int stride);

private:
    friend struct LfoProbe;  // tests read and seed the running values

    // The steps of next(), defined beside it and inline so that they fold into it.

    static inline void nextOfEach(Lfo* const* lfos, int n, const LfoSettings& settings, const LfoClock& clock,
                                  uint32_t* const* rngs, bool wanted, float* values, int stride);
    // Moves the phase on by one tick at `rate` Hz; true when it crossed into a new cycle.
    inline bool advance(float rate, float sampleRate);
    // The shapes' raw values at the new phase.
    inline float randomLevel(bool glide, bool newCycle, uint32_t& rng);
    inline float bounce(float rate, float sampleRate, bool newCycle);
    struct ChaosSteps
    {
        float step;
        int count;
    };
    static inline ChaosSteps chaosSteps(float rate, float sampleRate);
    inline float chaos(ChaosSteps steps);
    inline void lorenzSteps(float step, int count);
    static inline int euclidStepAt(const LfoSettings& settings, double beat);
    inline float euclid(const LfoSettings& settings, int step, float decay);
    inline float smoothed(float value, float smooth);

    float phase = 0.0f;
    float held = 0.0f;      // sample & hold and glide: the level drawn last; Euclid: the pulse
    float previous = 0.0f;  // glide: the level before it
    float smoothedValue = 0.0f;
    float bounceHeight = 1.0f;
    float bounceVelocity = 0.0f;
    float chaosStart;  // x of the Lorenz start values
    float chaosX;
    float chaosY = 1.0f;
    float chaosZ = 20.0f;
    int euclidStep = -1;
};
