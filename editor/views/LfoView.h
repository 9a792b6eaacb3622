#pragma once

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
float lfoViewRawValue(int shape, int hits, int steps, float t);

// The 161 smoothed values of the plot.
void computeLfoViewCurve(int shape, int hits, int steps, float smooth, LfoViewCurve& values);

// The plot of one LFO's shape, redrawn from its parameters at every paint.
class LfoView : public juce::Component
{
public:
    explicit LfoView(VelmoranProcessor& processor);
    ~LfoView() override;

    void paint(juce::Graphics&) override;

    VelmoranProcessor& processor;
    int lfoIndex = 0; // 0-3

private:
    void lookUpParameters();

    // The parameters of LFO lookedUpIndex, looked up again only when lfoIndex changes.
    int lookedUpIndex = -1;
    RawParameter shapeValue, hitsValue, stepsValue, smoothValue;
    juce::Path curve; // reused, so that its storage stays between paints

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LfoView)
};
