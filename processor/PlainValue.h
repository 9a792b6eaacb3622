#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Whether a write is announced to the host as a change gesture of its own.
enum class HostGesture
{
    none,   // restores and loads the host asked for
    around  // a musician's action: begin, write, end, so hosts recording automation see it
};

// Sets a parameter to a plain value exactly: the value is snapped and clamped by the
// parameter's range, and afterwards the parameter's normalised value is the normalised form
// of that value and its raw value reads back as that value. The host is told of the write.
// Unknown IDs and NaN are ignored.
void setPlainValue(juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float value,
                   HostGesture gesture = HostGesture::none);

// True when the parameter already is where setPlainValue would put it, so a write would
// change nothing the host or the sound could see. False for unknown IDs and NaN.
bool holdsPlainValue(juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float value);

// The normalised value whose write gives the parameter the plain value v (already legal), or
// the nearest one when no normalised value gives v exactly.
float normalisedFor(const juce::RangedAudioParameter& parameter, float v);

// The plain value the parameter reads back after setPlainValue with value (not NaN).
float plainValueAfterWrite(const juce::RangedAudioParameter& parameter, float value);
