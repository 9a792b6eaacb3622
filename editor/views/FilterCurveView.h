#pragma once

#include "DrawnState.h"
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

    // True when the settings differ from those of the last paint or of the last call that
    // returned true: the owner then repaints the curve's area.
    bool changedSinceDrawn();

private:
    const RawParameter on, type, cutoff, resonance, drive;
    DrawnState<FilterCurveSettings> drawn;
    FilterCurvePoints points;
    juce::Path curve;
    juce::Path fill;
    juce::Path stroke;

    JUCE_DECLARE_NON_COPYABLE(FilterCurveView)
};
