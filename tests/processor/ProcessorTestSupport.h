#pragma once

#include "ProcessorInternals.h"
#include "VelmoranProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <optional>

// A play head whose answers a test sets.
struct FakePlayHead : juce::AudioPlayHead
{
    bool hasPosition = true;
    bool playing = false;
    std::optional<double> bpm;
    std::optional<double> ppq;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!hasPosition)
            return {};
        PositionInfo info;
        info.setIsPlaying(playing);
        if (bpm)
            info.setBpm(*bpm);
        if (ppq)
            info.setPpqPosition(*ppq);
        return info;
    }
};

// Sets a plain value the way a host's automation does, on the calling thread.
inline void setAsHost(VelmoranProcessor& proc, const juce::String& id, float value)
{
    auto* parameter = proc.parameterTree().getParameter(id);
    ASSERT_NE(parameter, nullptr) << id;
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

// Makes the audio thread render a patch of the test's own until a parameter changes.
inline void handOver(VelmoranProcessor& proc, const Patch& patch)
{
    internals(proc).renderFrom(patch);
}

// A patch that sounds from its first sample without depending on the tables: the sub sine.
inline Patch subSinePatch()
{
    Patch p;
    p.oscA.on = false;
    p.oscA.level = 0.0f;
    p.oscB.on = false;
    p.sub = 1.0f;
    p.filterOn = false;
    return p;
}

inline int firstNonZero(const juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (buffer.getSample(0, i) != 0.0f)
            return i;
    return -1;
}
