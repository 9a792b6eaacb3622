/*
 * Gives tests references to the effect chain's running state, delay lines, reverb lines and chorus
 * line inside an engine, each reached through SynthEngineProbe::effects. Because they return
 * auto&, writes through them seed the engine's own values rather than copies. The free functions
 * forward to the struct, so tests can call effectState(engine) and the others directly.
 */
#pragma once

#include "SynthEngineProbe.h"

// The effect chain's running values and lines in an engine, for tests that read or seed them.
struct EffectChainProbe
{
    template <typename Engine>
    static auto& state(Engine& engine) { return SynthEngineProbe::effects(engine).state; }
    template <typename Engine>
    static auto& delayLines(Engine& engine) { return SynthEngineProbe::effects(engine).delayLines; }
    template <typename Engine>
    static auto& reverbLines(Engine& engine) { return SynthEngineProbe::effects(engine).reverbLines; }
    template <typename Engine>
    static auto& chorusLine(Engine& engine) { return SynthEngineProbe::effects(engine).chorusLine; }
};

template <typename Engine>
auto& effectState(Engine& engine) { return EffectChainProbe::state(engine); }
template <typename Engine>
auto& delayLines(Engine& engine) { return EffectChainProbe::delayLines(engine); }
template <typename Engine>
auto& reverbLines(Engine& engine) { return EffectChainProbe::reverbLines(engine); }
template <typename Engine>
auto& chorusLine(Engine& engine) { return EffectChainProbe::chorusLine(engine); }
