#pragma once

#include "DrawnState.h"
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

    // Repaints the view when what it draws changed since its last paint or request; true then.
    bool repaintIfChanged();

    VelmoranProcessor* processor;
    int envelopeIndex = 0; // 0 the amplitude envelope, 1 and 2 the free ones

private:
    // Attack, decay, sustain and release of each envelope, looked up once.
    std::array<std::array<RawParameter, 4>, 3> stages;

    // The envelope drawn and its four stage values.
    struct Drawn
    {
        int envelope = 0;
        std::array<float, 4> stages {};
        bool operator==(const Drawn& o) const { return envelope == o.envelope && stages == o.stages; }
    };
    Drawn currentEnvelope() const;
    DrawnState<Drawn> drawn;

    // Reused by every paint.
    juce::Path outline;
    juce::Path area;
    juce::Path stroke;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EnvView)
};
