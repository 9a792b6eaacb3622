/*
 * Turns one lane's parameters and the play position into what its step view shows, then paints a
 * row of step boxes. lanePatternForBar varies the pattern per bar through laneBarVariation, and
 * laneDisplayAt picks the bar and the running step. LaneView reads its parameters, asks the
 * processor whether a clock runs, and keeps the last drawn display in a DrawnState so the panel's
 * refresh repaints only on change.
 */
#include "LaneView.h"

#include "ChoiceLists.h"
#include "ParameterIds.h"
#include "RhythmLanes.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

#include <cmath>

LanePattern lanePatternForBar(const LaneParameterValues& values, int laneIndex, int bar)
{
    LaneSettings lane;
    const int steps = truncatedToInt(values.steps);
    // Lengths of 1, 0 or below become 1, which keeps the later modulo and the cell division away
    // from zero.
    lane.steps = steps < 2 ? 1 : steps;
    lane.hits = truncatedToInt(values.hits);
    lane.rot = truncatedToInt(values.rot);

    LanePattern pattern;
    pattern.steps = lane.steps;
    // Negative bars and a magi of 0 or below turn variation off; a NaN magi also fails the
    // comparison and becomes 0.
    const float magi = values.magi > 0.0f && bar >= 0 ? values.magi : 0.0f;
    laneBarVariation(lane, laneIndex, bar, magi, pattern.hits, pattern.rot);
    return pattern;
}

LaneDisplay laneDisplayAt(const LaneParameterValues& values, int laneIndex, double ppqPosition, bool running)
{
    const double r = laneStepsPerBeatForRate(choiceOf<LaneRate>(values.rate));
    const int step = truncatedToInt(std::floor(ppqPosition * r));
    // A bar counts as 4 r steps. With r = 4 and ppq 17.3, step = 69 and bar = floor(69 / 16) = 4.
    const int bar = running ? truncatedToInt(std::floor(step / (4.0 * r))) : 0;

    LaneDisplay display;
    display.pattern = lanePatternForBar(values, laneIndex, bar);
    const int steps = display.pattern.steps;
    // The double modulo keeps negative positions in range, so step -3 of 8 becomes 5.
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

LaneView::LaneView(VelmoranProcessor& proc, int lane)
    : processor(proc),
      laneIndex(lane),
      onValue(proc.parameterTree(), laneParamId(lane, LaneParam::on)),
      stepsValue(proc.parameterTree(), laneParamId(lane, LaneParam::steps)),
      hitsValue(proc.parameterTree(), laneParamId(lane, LaneParam::hits)),
      rotValue(proc.parameterTree(), laneParamId(lane, LaneParam::rot)),
      rateValue(proc.parameterTree(), laneParamId(lane, LaneParam::rate)),
      magiValue(proc.parameterTree(), paramId::magi)
{
}

LaneView::~LaneView() = default;

LaneParameterValues LaneView::readValues() const
{
    LaneParameterValues values;
    values.on = onValue.get();
    values.steps = stepsValue.get();
    values.hits = hitsValue.get();
    values.rot = rotValue.get();
    values.rate = rateValue.get();
    values.magi = magiValue.get();
    return values;
}

LaneDisplay LaneView::currentDisplay() const
{
    // The view counts as running when either the host plays or the processor's own clock runs.
    const bool running = processor.isHostPlaying() || processor.isClockRunning();
    return laneDisplayAt(readValues(), laneIndex, processor.playPosition(), running);
}

bool LaneView::repaintIfChanged()
{
    return drawn.repaintIfChanged(*this, currentDisplay());
}

void LaneView::paint(juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    g.setColour(palette::background);
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 3.0f);

    const LaneDisplay display = currentDisplay();
    // Records what is painted, so that the next refresh only repaints on a later change.
    drawn.update(display);
    const LanePattern& pattern = display.pattern;

    const float cellWidth = (w - 4.0f) / (float) pattern.steps;
    // Boxes are inset 1 unit inside cells wider than 6 units, and half a unit otherwise.
    const float inset = cellWidth > 6.0f ? 1.0f : 0.5f;
    for (int i = 0; i < pattern.steps; ++i)
    {
        const bool hit = laneStepIsHit(i, pattern.steps, pattern.hits, pattern.rot);
        g.setColour(laneStepColour(hit, i == display.currentStep, display.on));
        // Widths and heights are clamped to 0, so a very narrow or low view draws empty boxes
        // rather than negative ones.
        g.fillRoundedRectangle(2.0f + (float) i * cellWidth + inset, 3.0f, juce::jmax(0.0f, cellWidth - 2.0f * inset),
                               juce::jmax(0.0f, h - 6.0f), 1.5f);
    }
}
