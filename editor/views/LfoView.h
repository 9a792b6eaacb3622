#pragma once

#include "Choices.h"
#include "DrawnState.h"
#include "RawParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

class VelmoranProcessor;

// Points of the LFO plot: two cycles from phase 0 to 2.
constexpr int lfoViewPointCount = 161;
using LfoViewCurve = std::array<float, lfoViewPointCount>;

// A repeatable level in -1..1 for step k of a held or gliding random shape.
float lfoViewHash(int k, uint32_t salt);

// The plotted shape before smoothing at phase t (0..2, two cycles). Sine, triangle, saw and square
// are the voices' own shapes; the random, bouncing and chaotic shapes are fixed stand-ins for
// movements that the voices run in time; "Euklid" shows one whole pattern across the two cycles.
float lfoViewRawValue(LfoShape shape, int hits, int steps, float t);

// The 161 smoothed values of the plot.
void computeLfoViewCurve(LfoShape shape, int hits, int steps, float smooth, LfoViewCurve& values);

// The plot of one LFO's shape. The content's timer asks it to repaint only when the shown LFO
// or its shape settings changed.
class LfoView : public juce::Component
{
public:
    explicit LfoView(VelmoranProcessor& processor);
    ~LfoView() override;

    void paint(juce::Graphics&) override;

    // Repaints the view when what it draws changed since its last paint or request; true then.
    bool repaintIfChanged();

    VelmoranProcessor& processor;
    int lfoIndex = 0; // 0-3

private:
    // What the plot is drawn from.
    struct Shape
    {
        int lfo = 0;
        LfoShape shape = LfoShape::sine;
        int hits = 0;
        int steps = 1;
        float smooth = 0.0f;
        bool operator==(const Shape& o) const
        {
            return lfo == o.lfo && shape == o.shape && hits == o.hits && steps == o.steps && smooth == o.smooth;
        }
    };
    Shape currentShape() const;

    // Each LFO's shape parameters, looked up once.
    struct Parameters
    {
        RawParameter shape, hits, steps, smooth;
    };
    std::array<Parameters, 4> lfoParameters;
    DrawnState<Shape> drawn;
    juce::Path curve, stroke; // reused, so that their storage stays between paints

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LfoView)
};
