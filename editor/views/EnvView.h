#pragma once

#include "RawParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VelmoranProcessor;

// The shape of one of the three envelopes, drawn from its current parameters.
class EnvView : public juce::Component
{
public:
    explicit EnvView(VelmoranProcessor* processor);

    void paint(juce::Graphics&) override;

    VelmoranProcessor* processor;
    int envelopeIndex = 0; // 0 the amplitude envelope, 1 and 2 the free ones

private:
    // Attack, decay, sustain and release of each envelope, looked up once.
    std::array<std::array<RawParameter, 4>, 3> stages;
    // Reused by every paint.
    juce::Path outline;
    juce::Path area;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EnvView)
};
