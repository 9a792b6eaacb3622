#include "ParameterLayout.h"

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{ "bpm", 1 }, "Internt tempo",
                                                           juce::NormalisableRange<float>(60.0f, 180.0f, 0.1f), 126.0f));
    return layout;
}
