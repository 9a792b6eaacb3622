#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// A parameter's plain value, looked up by ID once and then read without locks or allocations,
// for views that poll or paint often. An ID the tree does not hold reads 0.
class RawParameter
{
public:
    RawParameter() = default;
    RawParameter(juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
        : value(parameters.getRawParameterValue(id))
    {
    }

    float get() const { return value == nullptr ? 0.0f : value->load(std::memory_order_relaxed); }

private:
    std::atomic<float>* value = nullptr;
};
