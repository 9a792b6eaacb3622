#pragma once

#include "SynthEngine.h"

// The effect chain's running values and lines in an engine, for tests that read or seed them.
struct EffectChainProbe
{
    template <typename Engine>
    static auto& state(Engine& engine) { return engine.effects.state; }
    template <typename Engine>
    static auto& delayLines(Engine& engine) { return engine.effects.delayLines; }
    template <typename Engine>
    static auto& reverbLines(Engine& engine) { return engine.effects.reverbLines; }
    template <typename Engine>
    static auto& chorusLine(Engine& engine) { return engine.effects.chorusLine; }
};

template <typename Engine>
auto& effectState(Engine& engine) { return EffectChainProbe::state(engine); }
template <typename Engine>
auto& delayLines(Engine& engine) { return EffectChainProbe::delayLines(engine); }
template <typename Engine>
auto& reverbLines(Engine& engine) { return EffectChainProbe::reverbLines(engine); }
template <typename Engine>
auto& chorusLine(Engine& engine) { return EffectChainProbe::chorusLine(engine); }
