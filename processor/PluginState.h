#pragma once

#include "ParameterBridge.h"
#include "SoundKind.h"
#include "StateBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

// Sets every parameter named in values exactly to its plain value (setPlainValue). IDs without
// a parameter are ignored; parameters not named, and those that already hold the value, are
// not touched.
void restoreParameterValues(juce::AudioProcessorValueTreeState& parameters,
                            const std::map<juce::String, float>& values);

// The entries of values that setPlainValue would change, in their order: those with a
// parameter that does not already hold the value (see holdsPlainValue).
ParameterValues changingValues(juce::AudioProcessorValueTreeState& parameters, const ParameterValues& values);

// The kind of sound a saved state's name stands for, as a state carries nothing else: a random
// sound's name ("Slumpat BAS", with or without its "*"), a variation's trailing "*", or else a
// factory sound.
SoundKind soundKindOfName(const juce::String& name);

// The editor scale to take from a stored state: 0 ("never set") for values of 0 or less,
// otherwise the value held to the editor's range 0.55 ... 1.0.
float restoredUiScale(double stored);
