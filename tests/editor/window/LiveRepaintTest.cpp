/*
 * Checks that the editor content, driven one tick at a time through its timer callback, asks a
 * live view to repaint only when what that view draws has changed. The fixture sets lane 0 to 16
 * steps, starts the clock and ticks once, so the tests begin from a settled state. After each
 * tick, tick() paints every watched component whose spy counted a repaint, so a repaint left
 * pending cannot spill into the next tick's count. A table of live views gives, for each view, the
 * component asked to repaint, the area that must be covered, and a move that changes what it
 * draws. The route test reads the content's modulation hash instead.
 */
#include "ChoiceLists.h"
#include "EditorTestSupport.h"
#include "ParameterIds.h"
#include "ProcessorInternals.h"
#include "RhythmLanes.h"
#include "VelmoranContent.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The content driven tick by tick, as its timer would, with whatever was asked to repaint
// painted before the next tick.
struct LiveRepaintTest : ::testing::Test
{
    // Members are built in declaration order, so the processor exists before the content that
    // takes it, and the language scope comes before both.
    LiveRepaintTest() : scope(true, false), content(processor)
    {
        processor.setParameterValue(laneParamId(0, LaneParam::steps), 16.0f);
        processor.setClockRunning(true);
        // This first tick absorbs whatever the parameter change and the clock start left pending.
        tick();
    }

    void tick()
    {
        content.timerCallback();
        // Only watched components whose spy has a nonzero count are painted, so a still view costs
        // no paint.
        for (auto& [spy, painted] : watched)
            if (spy->repaints > 0)
                renderComponent(*painted);
    }

    // Watches a view's repaints through the component that asks for them and paints them.
    RepaintSpy& watch(juce::Component& asking, juce::Component& painted)
    {
        // The spy is reached through a reference kept as a pointer in watched. The test clears
        // watched before moving to the next view.
        auto& spy = RepaintSpy::on(asking);
        watched.push_back({ &spy, &painted });
        return spy;
    }

    LanguageScope scope;
    VelmoranProcessor processor;
    VelmoranContent content;
    std::vector<std::pair<RepaintSpy*, juce::Component*>> watched;
};

struct LiveView
{
    const char* name;
    std::function<juce::Component&(VelmoranContent&)> asking; // the component whose repaint is asked for
    std::function<juce::Rectangle<int>(VelmoranContent&)> area;  // where, in that component
    std::function<void(VelmoranProcessor&, int tick)> move;      // a change of what the view draws
};

juce::Rectangle<int> whole(juce::Component& c)
{
    return c.getLocalBounds();
}

// Even ticks give a, odd ticks give b, so consecutive moves always differ: tick 0 gives a, tick 1
// gives b, tick 2 gives a again.
float alternate(int tick, float a, float b)
{
    return tick % 2 == 0 ? a : b;
}

const LiveView liveViews[] = {
    { "LFO view", [](VelmoranContent& c) -> juce::Component& { return c.lfoPanel.lfoView; },
      [](VelmoranContent& c) { return whole(c.lfoPanel.lfoView); },
      [](VelmoranProcessor& p, int t) {
          p.setParameterValue(lfoParamId(0, LfoParam::smooth), alternate(t, 0.2f, 0.7f));
      } },
    { "lane view", [](VelmoranContent& c) -> juce::Component& { return *c.rytmPanel.laneViews[0]; },
      [](VelmoranContent& c) { return whole(*c.rytmPanel.laneViews[0]); },
      [](VelmoranProcessor& p, int) {
          const LaneRate rate = choiceOf<LaneRate>(p.getParameterRaw(laneParamId(0, LaneParam::rate)));
          // Puts the host position one lane step past the current play position, with the step
          // length taken from lane 0's rate, so the lane view has a new step to draw.
          internals(p).ppqPosition = p.playPosition() + 1.0 / laneStepsPerBeatForRate(rate); // the clock's next step
      } },
    { "envelope view", [](VelmoranContent& c) -> juce::Component& { return c.envPanel.envView; },
      [](VelmoranContent& c) { return whole(c.envPanel.envView); },
      [](VelmoranProcessor& p, int t) {
          p.setParameterValue(envParamId(0, EnvParam::attack), alternate(t, 100.0f, 900.0f));
      } },
    { "filter curve", [](VelmoranContent& c) -> juce::Component& { return c.filterPanel; },
      [](VelmoranContent& c) { return c.filterPanel.displayArea; },
      [](VelmoranProcessor& p, int t) { p.setParameterValue("filterOn", alternate(t, 0.0f, 1.0f)); } },
    { "wave view", [](VelmoranContent& c) -> juce::Component& { return c.oscPanelA.waveView; },
      [](VelmoranContent& c) { return whole(c.oscPanelA.waveView); },
      [](VelmoranProcessor& p, int t) {
          p.setParameterValue(oscParamId(0, OscParam::pos), alternate(t, 0.25f, 0.75f));
      } },
};
} // namespace

// For each view: watch it, drain pending work, expect four still ticks with no repaint, then four
// moving ticks that each cover the view's area.
TEST_F(LiveRepaintTest, StillViewsAskForNoRepaintAndMovingOnesForOneEachTick)
{
    for (const auto& view : liveViews)
    {
        SCOPED_TRACE(view.name);
        auto& asking = view.asking(content);
        auto& spy = watch(asking, asking);
        // Without this tick, repaints queued before the spy was cleared would count against the
        // still phase.
        tick(); // whatever was pending is drawn

        for (int t = 0; t < 4; ++t)
        {
            spy.clear();
            tick();
            EXPECT_EQ(spy.repaints, 0) << "still, tick " << t;
        }
        for (int t = 0; t < 4; ++t)
        {
            view.move(processor, t);
            spy.clear();
            tick();
            EXPECT_TRUE(spy.covered(view.area(content))) << "moving, tick " << t;
        }
        // Clearing the list keeps earlier views from being painted, or counted, while the next
        // view is checked.
        watched.clear();
    }
}

TEST_F(LiveRepaintTest, RouteWatchIsQuietUntilASlotChangesBetweenTicks)
{
    auto& spy = RepaintSpy::on(content.oscPanelA);
    // The constructor's tick has already recorded the route hash, so nothing counts as changed
    // yet.
    EXPECT_FALSE(content.routesChanged());
    tick();
    EXPECT_EQ(spy.repaints, 0);

    struct Change
    {
        const char* id;
        float value;
    };
    // The last amount step is below the hash's resolution; it is caught all the same.
    const Change changes[] = { { "m3Src", 4.0f }, { "m3Dst", 2.0f }, { "m16Amt", 0.5f }, { "m16Amt", 0.5004f } };
    // Each change must repaint the whole oscillator panel on the next tick, record the new hash,
    // and then leave the following tick quiet.
    for (const auto& change : changes)
    {
        processor.setParameterValue(change.id, change.value);
        spy.clear();
        tick();
        EXPECT_TRUE(spy.covered(content.oscPanelA.getLocalBounds())) << change.id << " " << change.value;
        // The stored hash now matches the current one, which is why the second tick below asks for
        // nothing.
        EXPECT_EQ(content.lastModHash, content.routeHash());
        spy.clear();
        tick();
        EXPECT_EQ(spy.repaints, 0) << "nothing changed since " << change.id;
    }
}
