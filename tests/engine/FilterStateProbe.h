/*
 * Gives tests reference access to a voice's filter state. The probe's templates return members by
 * reference from whatever state object they are handed, and the free functions below first fetch
 * that object through VoiceProbe::filterState. Reads and seeds therefore act on the live voice
 * itself, as in combWrite(v)[0] = 2040.
 */
#pragma once

#include "VoiceProbe.h"

// A voice's filter state: its running values and comb lines, for tests that read or seed them.
struct FilterStateProbe
{
    // auto& keeps the reference, so writing through the result changes the voice; for a const
    // state the result is const too.
    template <typename State>
    static auto& stages(State& f) { return f.stage; }
    template <typename State>
    static auto& diodeDc(State& f) { return f.diodeDc; }
    template <typename State>
    static auto& warm1(State& f) { return f.warm1; }
    template <typename State>
    static auto& warm2(State& f) { return f.warm2; }
    template <typename State>
    static auto& combLine(State& f) { return f.combLine; }
    template <typename State>
    static auto& combWrite(State& f) { return f.combWrite; }
};

// V may be const, as in voiceStateProblem, which gives read-only access.
template <typename V>
auto& filterStages(V& voice) { return FilterStateProbe::stages(VoiceProbe::filterState(voice)); }
template <typename V>
auto& diodeDc(V& voice) { return FilterStateProbe::diodeDc(VoiceProbe::filterState(voice)); }
template <typename V>
auto& warmState1(V& voice) { return FilterStateProbe::warm1(VoiceProbe::filterState(voice)); }
template <typename V>
auto& warmState2(V& voice) { return FilterStateProbe::warm2(VoiceProbe::filterState(voice)); }
template <typename V>
auto& combLine(V& voice) { return FilterStateProbe::combLine(VoiceProbe::filterState(voice)); }
template <typename V>
auto& combWrite(V& voice) { return FilterStateProbe::combWrite(VoiceProbe::filterState(voice)); }
