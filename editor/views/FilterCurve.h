#pragma once

#include "Choices.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// What the filter's response curve is drawn from.
struct FilterCurveSettings
{
    bool on = true;
    FilterType type = FilterType::ladder;
    float cutoff = 1000.0f; // Hz
    float resonance = 0.0f; // 0-1
    float drive = 0.0f;     // 0-1

    bool operator==(const FilterCurveSettings& o) const
    {
        return on == o.on && type == o.type && cutoff == o.cutoff && resonance == o.resonance && drive == o.drive;
    }
};

// The stylised level of the filter, in decibels, at a frequency in Hz: a closed-form shape per
// type with a resonance bump at the cutoff. 0 for every frequency while the filter is off.
float filterCurveLevel(const FilterCurveSettings& settings, float frequency);

constexpr int filterCurvePointCount = 121;
using FilterCurvePoints = std::array<juce::Point<float>, filterCurvePointCount>;

// Frequency of curve point i: 20 Hz to 20 kHz on a logarithmic axis.
float filterCurveFrequency(int index);

// The curve's points across an area: 0 dB at 35 % of its height, 70 dB to its full height,
// held 2 units inside its top and bottom.
void computeFilterCurvePoints(const FilterCurveSettings& settings, juce::Rectangle<float> area,
                              FilterCurvePoints& points);
