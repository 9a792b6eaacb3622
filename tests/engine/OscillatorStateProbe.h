#pragma once

#include "VoiceProbe.h"

// A voice's oscillator state: the copies' phases and the FM source, for tests that read or seed them.
struct OscillatorStateProbe
{
    template <typename State>
    static auto& phasesA(State& o) { return o.phasesA; }
    template <typename State>
    static auto& phasesB(State& o) { return o.phasesB; }
    template <typename State>
    static auto& fmSource(State& o) { return o.fmSource; }
};

template <typename V>
auto& phasesA(V& voice) { return OscillatorStateProbe::phasesA(VoiceProbe::oscillators(voice)); }
template <typename V>
auto& phasesB(V& voice) { return OscillatorStateProbe::phasesB(VoiceProbe::oscillators(voice)); }
template <typename V>
auto& fmSource(V& voice) { return OscillatorStateProbe::fmSource(VoiceProbe::oscillators(voice)); }
