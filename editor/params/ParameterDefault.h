#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

// Makes a double-click, or a click with Alt held, on the slider return the parameter with this ID
// to its default value. Leaves the slider as it is when the tree holds no such parameter.
void setDoubleClickToDefault(juce::Slider& slider, juce::AudioProcessorValueTreeState& parameters,
                             const juce::String& parameterId);
