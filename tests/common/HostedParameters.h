#pragma once

#include "ExpectedParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <string>

// The plug-in's parameters as the host sees them, found by their string IDs.
class HostedParameters
{
public:
    explicit HostedParameters(juce::AudioPluginInstance& p) : plugin(p)
    {
        const auto expected = expectedParameters();
        for (size_t i = 0; i < expected.size(); ++i)
            positions[expected[i].id] = static_cast<int>(i);
    }

    juce::AudioProcessorParameter& operator[](const std::string& id) const
    {
        return *plugin.getParameters()[positions.at(id)];
    }

    // Sets a normalised value as host automation does.
    void set(const std::string& id, float normalised) const { (*this)[id].setValue(normalised); }

    // A choice or switch by index.
    void setIndex(const std::string& id, int index, int count) const
    {
        set(id, static_cast<float>(index) / static_cast<float>(count - 1));
    }

private:
    juce::AudioPluginInstance& plugin;
    std::map<std::string, int> positions;
};
