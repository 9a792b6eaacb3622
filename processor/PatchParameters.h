#pragma once

#include "ParameterBridge.h"
#include "Patch.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// A parameter's plain value, read lock-free through pointers looked up once: clamped to its
// range, and NaN, which a host may hand over and JUCE's clamping lets through, reads as the
// default. An unknown ID reads 0.
class PlainValueReader
{
public:
    PlainValueReader() = default;
    PlainValueReader(const juce::AudioProcessorValueTreeState& parameters, const juce::String& id);

    float read() const;

private:
    const std::atomic<float>* raw = nullptr;
    float start = 0.0f;
    float end = 0.0f;
    float fallback = 0.0f;
};

// The parameters a patch is read from, looked up once, and a count of their changes.
class PatchParameters : private juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit PatchParameters(juce::AudioProcessorValueTreeState& parameters);
    ~PatchParameters() override;

    // Grows with every change of a parameter the patch is read from, after the new value can be
    // read. A reader that takes the count before the values sees any change that lands while it
    // reads on its next look. Any thread.
    unsigned changeCount() const { return changes.load(); }

    // Fills the patch from the current values, as readPatchFromParameters would.
    void readPatch(Patch& patch) const;

private:
    // Called by the parameter after it keeps its new value, on whatever thread set it.
    void parameterChanged(const juce::String& id, float value) override;

    juce::AudioProcessorValueTreeState& parameters;
    std::array<PlainValueReader, patchParameterCount> readers;
    std::atomic<unsigned> changes { 0 };

    JUCE_DECLARE_NON_COPYABLE(PatchParameters)
};
