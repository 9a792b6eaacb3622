#include "LaneView.h"

#include "ChoiceLists.h"
#include "RhythmLanes.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

#include <cmath>

namespace
{
// Float to int toward zero; values that are not numbers read as 0, huge ones are held in range.
int truncated(double x)
{
    if (!(x == x))
        return 0;
    return (int) juce::jlimit(-1.0e9, 1.0e9, x);
}

float load(const std::atomic<float>* value)
{
    return value == nullptr ? 0.0f : value->load();
}
} // namespace

LanePattern lanePatternForBar(const LaneParameterValues& values, int laneIndex, int bar)
{
    LaneSettings lane;
    const int steps = truncated(values.steps);
    lane.steps = steps < 2 ? 1 : steps;
    lane.hits = truncated(values.hits);
    lane.rot = truncated(values.rot);

    LanePattern pattern;
    pattern.steps = lane.steps;
    const float magi = values.magi > 0.0f && bar >= 0 ? values.magi : 0.0f;
    laneBarVariation(lane, laneIndex, bar, magi, pattern.hits, pattern.rot);
    return pattern;
}

LanePattern computeLanePattern(VelmoranProcessor& processor, int laneIndex, int bar)
{
    auto& parameters = processor.parameters;
    LaneParameterValues values;
    values.steps = load(parameters.getRawParameterValue(laneParamId(laneIndex, "Steps")));
    values.hits = load(parameters.getRawParameterValue(laneParamId(laneIndex, "Hits")));
    values.rot = load(parameters.getRawParameterValue(laneParamId(laneIndex, "Rot")));
    values.magi = load(parameters.getRawParameterValue("magi"));
    return lanePatternForBar(values, laneIndex, bar);
}

LaneDisplay laneDisplayAt(const LaneParameterValues& values, int laneIndex, double ppqPosition, bool running)
{
    const double r = laneStepsPerBeatForRate(truncated(values.rate));
    const int step = truncated(std::floor(ppqPosition * r));
    const int bar = running ? truncated(std::floor(step / (4.0 * r))) : 0;

    LaneDisplay display;
    display.pattern = lanePatternForBar(values, laneIndex, bar);
    const int steps = display.pattern.steps;
    display.currentStep = running ? ((step % steps) + steps) % steps : -1;
    display.on = values.on > 0.5f;
    return display;
}

juce::Colour laneStepColour(bool hit, bool running, bool laneOn)
{
    if (running)
        return hit ? juce::Colours::white : palette::border.brighter();
    if (hit)
        return laneOn ? palette::yellow : palette::dimText;
    return palette::frame;
}

LaneView::LaneView(VelmoranProcessor& proc, int lane) : processor(proc), laneIndex(lane)
{
    auto& parameters = processor.parameters;
    onValue = parameters.getRawParameterValue(laneParamId(laneIndex, "On"));
    stepsValue = parameters.getRawParameterValue(laneParamId(laneIndex, "Steps"));
    hitsValue = parameters.getRawParameterValue(laneParamId(laneIndex, "Hits"));
    rotValue = parameters.getRawParameterValue(laneParamId(laneIndex, "Rot"));
    rateValue = parameters.getRawParameterValue(laneParamId(laneIndex, "Rate"));
    magiValue = parameters.getRawParameterValue("magi");
}

LaneView::~LaneView() = default;

LaneParameterValues LaneView::readValues() const
{
    LaneParameterValues values;
    values.on = load(onValue);
    values.steps = load(stepsValue);
    values.hits = load(hitsValue);
    values.rot = load(rotValue);
    values.rate = load(rateValue);
    values.magi = load(magiValue);
    return values;
}

void LaneView::paint(juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    g.setColour(palette::background);
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 3.0f);

    const bool running = processor.hostPlaying.load() || processor.internalClockRunning.load();
    const LaneDisplay display = laneDisplayAt(readValues(), laneIndex, processor.ppqPosition.load(), running);
    const LanePattern& pattern = display.pattern;

    const float cellWidth = (w - 4.0f) / (float) pattern.steps;
    const float inset = cellWidth > 6.0f ? 1.0f : 0.5f;
    for (int i = 0; i < pattern.steps; ++i)
    {
        const bool hit = laneStepIsHit(i, pattern.steps, pattern.hits, pattern.rot);
        g.setColour(laneStepColour(hit, i == display.currentStep, display.on));
        g.fillRoundedRectangle(2.0f + (float) i * cellWidth + inset, 3.0f, juce::jmax(0.0f, cellWidth - 2.0f * inset),
                               juce::jmax(0.0f, h - 6.0f), 1.5f);
    }
}
