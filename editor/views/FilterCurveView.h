#pragma once

#include "FilterCurve.h"
#include "RawParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Draws the filter's response curve from the current parameters into an area of its owner.
// Keeps its points and paths between paints.
class FilterCurveView
{
public:
    explicit FilterCurveView(juce::AudioProcessorValueTreeState& parameters);

    // The settings the next paint draws.
    FilterCurveSettings currentSettings() const;

    void paint(juce::Graphics&, juce::Rectangle<float> area);

private:
    const RawParameter on, type, cutoff, resonance, drive;
    FilterCurvePoints points;
    juce::Path curve;
    juce::Path fill;

    JUCE_DECLARE_NON_COPYABLE(FilterCurveView)
};
