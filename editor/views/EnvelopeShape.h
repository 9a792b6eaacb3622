#pragma once

#include <juce_graphics/juce_graphics.h>

// The corners of an ADSR envelope as the envelope view draws it, in a view of a given size
// with a margin of 8. Each timed segment is as wide as the square root of its time over 5 s;
// the sustain segment counts a fixed 0.25.
struct EnvelopeShape
{
    float attackEnd = 0.0f;  // x where the attack reaches the top
    float decayEnd = 0.0f;   // x where the decay reaches the sustain level
    float sustainEnd = 0.0f; // x where the release begins
    float releaseEnd = 0.0f; // x where the release reaches the base line
    float top = 8.0f;
    float base = 8.0f;         // y of the base line
    float sustainLevel = 8.0f; // y of the sustain segment
    juce::Point<float> decayControl;   // control point of the decay curve
    juce::Point<float> releaseControl; // control point of the release curve
};

// Times in milliseconds, sustain 0-1.
EnvelopeShape envelopeShape(float attackMs, float decayMs, float sustain, float releaseMs, float viewWidth,
                            float viewHeight);

// Appends the envelope's outline, from the start of the attack to the end of the release.
void addEnvelopeOutline(juce::Path& path, const EnvelopeShape& shape);
