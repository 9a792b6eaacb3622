#pragma once

#include "RawParameter.h"
#include "WaveStack.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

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
    // The outline of the frame at morph stroked thickness wide, for a context of the given pixel scale.
    void buildFrameOutline(const Wavetable&, float morph, const WaveStackGeometry&, float thickness, float scale,
                           juce::Path& outline);

    // Reused by every paint.
    WaveFramePoints points;
    juce::Path path;
    juce::Path stroke;
    // The stack of ghost frames behind the current one, outlined once for a table, size and
    // pixel scale, and only filled by later paints.
    static constexpr int ghostCount = 10;
    struct GhostStack
    {
        std::array<juce::Path, ghostCount> outlines;
        const Wavetable* table = nullptr;
        float width = -1.0f;
        float height = -1.0f;
        float scale = 0.0f;
    };
    GhostStack ghosts;
    // The caption of the last paint, built again only when its table or percentage changes.
    juce::String caption;
    int captionTable = -2;
    long captionPercent = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveView)
};
