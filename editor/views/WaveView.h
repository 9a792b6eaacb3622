#pragma once

#include "RawParameter.h"
#include "WaveStack.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VelmoranProcessor;

// The selected wavetable of one oscillator as a receding stack of frames, with the frame at
// the current position drawn on top in the oscillator's colour.
class WaveView : public juce::Component
{
public:
    WaveView(VelmoranProcessor& processor, int oscIndex);

    void paint(juce::Graphics&) override;

    // Repaints the view when the table differs from the last paint's or the position moved
    // more than a fifth of a percent from it; true then.
    bool repaintIfChanged();

    VelmoranProcessor& processor;
    const int oscIndex;
    int lastTable = -1;        // table index of the last paint or repaint request
    float lastPosition = -1.0f; // position of the last paint or repaint request

    // The oscillator's parameters the view draws; the panel polls the same ones.
    const RawParameter table;
    const RawParameter position;
    const RawParameter on;

private:
    void drawFrame(juce::Graphics&, const Wavetable&, float morph, const WaveStackGeometry&, juce::Colour,
                   float thickness);

    // Reused by every paint.
    WaveFramePoints points;
    juce::Path path;
    juce::Path stroke;
    // The caption of the last paint, built again only when its table or percentage changes.
    juce::String caption;
    int captionTable = -2;
    long captionPercent = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveView)
};
