#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The processor's host parameters, in the order the host lists them.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
