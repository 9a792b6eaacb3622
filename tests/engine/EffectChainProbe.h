#pragma once

#include "SynthEngine.h"

// The effect chain's running values and lines, for tests that read or seed them.
struct EffectChainProbe
{
    template <typename Chain>
    static auto& state(Chain& chain)
    {
        return chain.state;
    }
    template <typename Chain>
    static auto& delayLines(Chain& chain)
    {
        return chain.delayLines;
    }
    template <typename Chain>
    static auto& reverbLines(Chain& chain)
    {
        return chain.reverbLines;
    }
    template <typename Chain>
    static auto& chorusLine(Chain& chain)
    {
        return chain.chorusLine;
    }
};

template <typename Engine>
auto& effectState(Engine& engine)
{
    return EffectChainProbe::state(engine.effects);
}
template <typename Engine>
auto& delayLines(Engine& engine)
{
    return EffectChainProbe::delayLines(engine.effects);
}
template <typename Engine>
auto& reverbLines(Engine& engine)
{
    return EffectChainProbe::reverbLines(engine.effects);
}
template <typename Engine>
auto& chorusLine(Engine& engine)
{
    return EffectChainProbe::chorusLine(engine.effects);
}
