/*
 * Static accessors give tests references to a voice's members, so a test can seed a running value
 * before rendering or read it afterwards. renderOscillators reaches the voice's own oscillator
 * pass, and the two free helpers pick one LFO or envelope by index.
 */
#pragma once

#include "Voice.h"

// A voice's running values, for tests that read or seed them, and its oscillators run on their own.
struct VoiceProbe
{
    // auto& returns the member itself, not a copy, so a write through it changes the voice; the
    // template takes any voice type with these member names.
    template <typename V>
    static auto& note(V& v) { return v.note; }
    template <typename V>
    static auto& gate(V& v) { return v.gate; }
    template <typename V>
    static auto& sampleRate(V& v) { return v.sampleRate; }
    template <typename V>
    static auto& velocity(V& v) { return v.velocity; }
    template <typename V>
    static auto& targetFrequency(V& v) { return v.targetFrequency; }
    template <typename V>
    static auto& frequency(V& v) { return v.frequency; }
    template <typename V>
    static auto& noteRandom(V& v) { return v.noteRandom; }
    template <typename V>
    static auto& subPhase(V& v) { return v.subPhase; }
    template <typename V>
    static auto& envelopes(V& v) { return v.envelopes; }
    template <typename V>
    static auto& lfo(V& v) { return v.lfo; }
    template <typename V>
    static auto& oscillators(V& v) { return v.oscillators; }
    template <typename V>
    static auto& destValue(V& v) { return v.destValue; }
    template <typename V>
    static auto& filterCoef(V& v) { return v.filterCoef; }
    template <typename V>
    static auto& filterState(V& v) { return v.filterState; }
    template <typename V>
    static auto& sampleCounter(V& v) { return v.sampleCounter; }
    template <typename V>
    static auto& rngState(V& v) { return v.rngState; }

    // Both oscillators over count samples (at most a modulation tick), as the voice renders them.
    static void renderOscillators(Voice& v, const Patch& patch, const WavetableBank& bank, VectorWidth width,
                                  const float* frequency, float* accLeft, float* accRight, int count)
    {
        // Forwards every argument unchanged, so the buffers end up with exactly what the voice's
        // own pass writes for these frequencies and this width.
        v.renderOscillators(patch, bank, width, frequency, accLeft, accRight, count);
    }
};

// n indexes the lfo or envelopes member directly with no range check, so it must name an existing
// one.
template <typename V>
auto& lfoOf(V& voice, int n) { return VoiceProbe::lfo(voice)[n]; }
template <typename V>
auto& envelopeOf(V& voice, int n) { return VoiceProbe::envelopes(voice)[n]; }
