#pragma once

#include "ValueTexts.h"

#include <juce_audio_processors/juce_audio_processors.h>

using ParameterLayout = juce::AudioProcessorValueTreeState::ParameterLayout;

// The processor's 162 host parameters, in the order the host lists them.
ParameterLayout createParameterLayout();

// Each appends one parameter with ID version hint 1.
void addBoolParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name, bool defaultValue);
void addChoiceParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name,
                        const juce::StringArray& choices, int defaultIndex);
// The value texts come from formatParameterValue with the given unit and parseParameterText.
void addFloatParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name,
                       juce::NormalisableRange<float> range, float defaultValue, ValueUnit unit);

// A continuous range from start to end whose skew puts centre at mid travel.
juce::NormalisableRange<float> makeSkewedRange(float start, float end, float centre);
