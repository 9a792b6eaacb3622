#pragma once

#include "DrawnState.h"
#include "RawParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class VelmoranProcessor;

// A lane's pattern in one bar: length, hits (0..steps) and rotation (not reduced).
struct LanePattern
{
    int steps = 1;
    int hits = 0;
    int rot = 0;

    bool operator==(const LanePattern& o) const { return steps == o.steps && hits == o.hits && rot == o.rot; }
};

// The plain values of one lane's parameters and the shared variation amount.
struct LaneParameterValues
{
    float on = 0.0f;
    float steps = 0.0f;
    float hits = 0.0f;
    float rot = 0.0f;
    float rate = 0.0f;
    float magi = 0.0f;
};

// Pattern of lane laneIndex (0-2) in a bar, varied per bar exactly as the engine does when magi is
// above 0 and the bar is not negative. A length below 2 counts as 1.
LanePattern lanePatternForBar(const LaneParameterValues& values, int laneIndex, int bar);

// What the lane view shows at a beat position: the pattern of the bar being played (bar 0 while
// the clock stands) and the running step in the pattern (-1 while the clock stands).
struct LaneDisplay
{
    LanePattern pattern;
    int currentStep = -1;
    bool on = false;

    bool operator==(const LaneDisplay& o) const
    {
        return pattern == o.pattern && currentStep == o.currentStep && on == o.on;
    }
};

LaneDisplay laneDisplayAt(const LaneParameterValues& values, int laneIndex, double ppqPosition, bool running);

// Fill colour of one step box.
juce::Colour laneStepColour(bool hit, bool running, bool laneOn);

// One lane's step pattern with its running step. The panel's refresh repaints it only when
// the pattern, the running step or the lane's switch changed.
class LaneView : public juce::Component
{
public:
    LaneView(VelmoranProcessor& processor, int laneIndex);
    ~LaneView() override;

    void paint(juce::Graphics&) override;

    // Repaints the view when what it draws changed since its last paint or request; true then.
    bool repaintIfChanged();

    VelmoranProcessor& processor;
    const int laneIndex;

private:
    LaneParameterValues readValues() const;
    LaneDisplay currentDisplay() const;

    // Looked up once, so that painting builds no parameter IDs.
    const RawParameter onValue, stepsValue, hitsValue, rotValue, rateValue, magiValue;
    DrawnState<LaneDisplay> drawn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LaneView)
};
