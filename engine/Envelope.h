#pragma once

#include "Denormals.h"
#include "Patch.h"

#include <cmath>
#include <cstring>

// Envelope states; there is no state 3.
enum EnvelopeState : int
{
    envOff = 0,
    envAttack = 1,
    envDecay = 2,  // decay, then sustain
    envRelease = 4
};

// One envelope: a linear attack to 1, an exponential decay to the sustain level and an exponential
// release to silence, stepped once per sample at the rate of the settings it follows.
class Envelope
{
public:
    float value() const { return level; }
    EnvelopeState state() const { return stage; }
    bool isOff() const { return stage == envOff; }

    // Note on: the attack, from the level the envelope has (a retriggered note does not jump).
    void start() { stage = envAttack; }
    // Note off: the release, unless the envelope has ended.
    void release()
    {
        if (stage != envOff)
            stage = envRelease;
    }

    // The settings and sample rate the steps follow; their per-sample factors are formed again only
    // when these change.
    void follow(const EnvSettings& newSettings, float sampleRate)
    {
        if (std::memcmp(&settings, &newSettings, sizeof settings) != 0 || stepsRate != sampleRate)
            formSteps(newSettings, sampleRate);
    }

    // Steps by up to count samples by the settings last followed, while the note is held or not
    // (gate), writing the level after each step to out[j] when Store. With StopAtEnd it stops after
    // the step that ends the envelope (envOff). Returns the steps taken.
    template <bool Store, bool StopAtEnd>
    int advance(bool gate, float* out, int count);

private:
    friend struct EnvelopeProbe;  // tests read and seed the level and state

    // The per-sample factors; they follow the settings and the rate alone.
    struct Steps
    {
        float attack;   // added per sample in the attack
        float decay;    // distance to the sustain level kept per sample
        float release;  // level kept per sample in the release
    };

    void formSteps(const EnvSettings& newSettings, float sampleRate);

    template <bool Store>
    struct Run;

    // The stages of a run; each returns when the run is done or the stage has ended.
    template <bool Store>
    void attack(Run<Store>& run);
    template <bool Store>
    void decay(Run<Store>& run, bool gate);
    template <bool Store>
    bool releaseEnds(Run<Store>& run);  // true when its last step ended the envelope

    float level = 0.0f;
    EnvelopeState stage = envOff;
    EnvSettings settings = { -1.0f, -1.0f, -1.0f, -1.0f };  // those the factors came from
    float stepsRate = 0.0f;
    Steps steps = {};
};

// The level along a run of steps, the steps taken and where each level goes.
template <bool Store>
struct Envelope::Run
{
    float v;
    int j;
    float* out;
    int count;

    bool more() const { return j < count; }
    void step()
    {
        if (Store)
            out[j] = v;
        ++j;
    }
    void rest()  // the level stays for the rest of the run
    {
        while (more())
            step();
    }
};

template <bool Store, bool StopAtEnd>
inline int Envelope::advance(bool gate, float* out, int count)
{
    Run<Store> run = { level, 0, out, count };
    while (run.more())
    {
        switch (stage)
        {
            case envAttack: attack(run); break;
            case envDecay: decay(run, gate); break;
            case envRelease:
                if (releaseEnds(run) && StopAtEnd)
                {
                    level = run.v;
                    return run.j;
                }
                break;
            default: run.rest(); break;
        }
    }
    level = run.v;
    return run.j;
}

template <bool Store>
inline void Envelope::attack(Run<Store>& run)
{
    const float add = steps.attack;
    while (run.more())
    {
        run.v += add;
        if (run.v >= 1.0f)
        {
            run.v = 1.0f;
            stage = envDecay;
            run.step();
            return;
        }
        run.step();
    }
}

template <bool Store>
inline void Envelope::decay(Run<Store>& run, bool gate)
{
    const float sustain = settings.sustain;
    const float keep = steps.decay;
    // With sustain 0 the level settles to exactly 0, never on denormals.
    if (!gate)
    {
        run.v = sustain + flushTiny((run.v - sustain) * keep);
        stage = envRelease;
        run.step();
        return;
    }
    // Near a sustain level of 1e-6 or more, two different floats lie more than 1e-18 apart and a
    // step keeps at least 1 % of the distance: nothing there is small enough to flush, so the test
    // leaves the chain of steps. A step that leaves the level as it was leaves it so from then on
    // (the level often settles a few units in the last place off the sustain level), so the steps
    // stop there.
    const bool mayFlush = !(std::fabs(sustain) >= 1e-6f);
    while (run.more())
    {
        const float x = (run.v - sustain) * keep;
        const float next = sustain + (mayFlush ? flushTiny(x) : x);
        if (next == run.v)
            break;
        run.v = next;
        run.step();
    }
    run.rest();  // settled: each step gives the same level again
}

template <bool Store>
inline bool Envelope::releaseEnds(Run<Store>& run)
{
    const float keep = steps.release;
    while (run.more())
    {
        run.v *= keep;
        if (run.v < 0.00001f)
        {
            run.v = 0.0f;
            stage = envOff;
            run.step();
            return true;
        }
        run.step();
    }
    return false;
}
