/*
 * Tests the rhythm panel's three lanes and its magic controls against a live processor held by the
 * section-panel fixture. One test walks a list of control-to-parameter bindings in both
 * directions. Others check texts and items, the random draw behind the new-magic button, exact
 * bounds at the design size, and that refresh repaints each lane view. Parameter snapshots from
 * parameterValues are compared before and after each action, so a change to any parameter other
 * than the intended ones fails.
 */
#include "ChoiceLists.h"
#include "ParameterIds.h"
#include "ProcessorInternals.h"
#include "RytmPanel.h"
#include "PanelTestSupport.h"
#include "SectionPanelTestSupport.h"

#include <vector>

namespace
{
struct RytmPanelFixture : SectionPanelFixture<RytmPanel>
{
    // The rectangle goes to the shared fixture; the layout expectations below all fit within its
    // 720 width, with the MAGI knob ending at 708.
    RytmPanelFixture() : SectionPanelFixture({ 12, 390, 720, 170 }) {}
};

// One control as a user sees and moves it, in the parameter's plain values.
struct Binding
{
    juce::String id;
    juce::Component& control;
    // fromProcessor is written into the parameter and must then be shown by the control;
    // fromControl is moved on the control and must then reach the parameter. The two differ, so a
    // control that ignores a move still fails.
    double fromProcessor, fromControl;
};
} // namespace

TEST_F(RytmPanelFixture, EveryControlFollowsItsParameterBothWays)
{
    std::vector<Binding> bindings;
    for (int lane = 0; lane < 3; ++lane)
    {
        // Six controls per lane plus the MAGI knob give 19 bindings.
        bindings.push_back({ laneParamId(lane, LaneParam::on), *panel.laneOnButtons[lane], 0, 1 });
        bindings.push_back({ laneParamId(lane, LaneParam::steps), *panel.stepsFields[lane], 7, 23 });
        bindings.push_back({ laneParamId(lane, LaneParam::hits), *panel.hitsFields[lane], 3, 11 });
        bindings.push_back({ laneParamId(lane, LaneParam::rot), *panel.rotFields[lane], 5, 30 });
        bindings.push_back({ laneParamId(lane, LaneParam::decay), *panel.decayFields[lane], 400, 25 });
        bindings.push_back({ laneParamId(lane, LaneParam::rate), *panel.rateBoxes[lane], 2, 4 });
    }
    bindings.push_back({ "magi", panel.magiKnob, 0.6, 0.15 });

    for (const auto& b : bindings)
    {
        processor.setParameterValue(b.id, (float) b.fromProcessor);
        panel.refresh();
        EXPECT_NEAR(shownValue(b.control), b.fromProcessor, 1e-3) << b.id;

        const auto before = parameterValues(processor);
        moveControl(b.control, b.fromControl);
        EXPECT_NEAR(processor.getParameterRaw(b.id), b.fromControl, 1e-3) << b.id;
        auto after = parameterValues(processor);
        // Putting the moved parameter's old value back leaves the maps equal only if no other
        // parameter changed with it.
        after[b.id] = before.at(b.id);
        EXPECT_EQ(after, before) << b.id << " moved another parameter too";
    }
}

TEST_F(RytmPanelFixture, ControlsCarryTheirTextsAndItems)
{
    // Index 0 is the first child, which JUCE paints behind all the others.
    EXPECT_EQ(panel.getChildComponent(0), &panel.sectionDie);
    for (int lane = 0; lane < 3; ++lane)
    {
        // Lane tiles count on from source index 15, so lanes 0 to 2 carry 15, 16 and 17.
        EXPECT_EQ(panel.laneTiles[lane]->sourceIndex, 15 + lane);
        EXPECT_EQ(panel.laneViews[lane]->laneIndex, lane);
        EXPECT_EQ(panel.laneOnButtons[lane]->getButtonText(), "");
        auto& box = *panel.rateBoxes[lane];
        ASSERT_EQ(box.getNumItems(), 5);
        EXPECT_EQ(box.getItemText(0), "1/16");
        EXPECT_EQ(box.getItemText(2), "1/16T");
        // Item ids start at 1, so the fifth item has id 5.
        EXPECT_EQ(box.getItemId(4), 5);
        EXPECT_EQ(panel.stepsFields[lane]->caption, "");
    }
    EXPECT_EQ(panel.magiKnob.label, "MAGI");
    EXPECT_EQ(panel.magiKnob.destination, -1);
    EXPECT_EQ(panel.magiKnob.slider.findColour(juce::Slider::rotarySliderFillColourId).getARGB(), 0xffe0c14fu);
    EXPECT_EQ(panel.magiKnob.slider.getTooltip(),
              juce::String::fromUTF8("Magi: mönstret roterar och byter slag olika i varje takt"));
    EXPECT_EQ(panel.newMagicButton.getTooltip(), juce::String::fromUTF8("Ny magi: slumpar magi och rotation"));
    EXPECT_EQ(panel.newMagicButton.text, "");
}

TEST_F(RytmPanelFixture, NewMagicDrawsAmountAndRotationsAndNothingElse)
{
    // Step counts of 1, 32 and 7 bound the rotations checked below: a lane's rotation stays within
    // 0 to steps minus one, so lane 0 can only stay at 0, lane 1 may reach 31 and lane 2 may reach
    // 6.
    processor.setParameterValue(laneParamId(0, LaneParam::steps), 1.0f);
    processor.setParameterValue(laneParamId(1, LaneParam::steps), 32.0f);
    processor.setParameterValue(laneParamId(2, LaneParam::steps), 7.0f);

    // Counts the value changes and gesture starts the host would see, to compare them with the
    // changes found in the snapshots.
    struct MagiListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++gestures; }
        int changes = 0, gestures = 0;
    } listener;
    processor.addListener(&listener);

    const auto undoDepth = internals(processor).undoHistory.size();
    float lowestMagi = 1.0f, highestMagi = 0.0f;
    int highestRot = 0;
    int changed = 0;
    // 300 rolls give the spread checks after the loop enough draws: magi must fall below 0.35 and
    // rise above 0.8, and lane 1's rotation must exceed 25, which a draw stuck near one value
    // would miss.
    for (int roll = 0; roll < 300; ++roll)
    {
        const auto before = parameterValues(processor);
        panel.newMagicButton.onClick();

        EXPECT_GE(panel.newMagicButton.face, 1);
        EXPECT_LE(panel.newMagicButton.face, 6);
        const float magi = processor.getParameterRaw("magi");
        ASSERT_GE(magi, 0.25f);
        ASSERT_LE(magi, 0.9f);
        lowestMagi = std::min(lowestMagi, magi);
        highestMagi = std::max(highestMagi, magi);

        ASSERT_EQ(processor.getParameterRaw(laneParamId(0, LaneParam::rot)), 0.0f);
        const float rot2 = processor.getParameterRaw(laneParamId(1, LaneParam::rot));
        const float rot3 = processor.getParameterRaw(laneParamId(2, LaneParam::rot));
        ASSERT_LE(rot2, 31.0f);
        ASSERT_LE(rot3, 6.0f);
        highestRot = std::max(highestRot, (int) rot2);

        auto after = parameterValues(processor);
        for (const std::string& id :
             { std::string("magi"), laneParamId(0, LaneParam::rot), laneParamId(1, LaneParam::rot),
               laneParamId(2, LaneParam::rot) })
        {
            // Only values that really differ are counted, so a roll that draws the same rotation
            // again adds nothing.
            changed += after[id] != before.at(id) ? 1 : 0;
            after[id] = before.at(id);
        }
        ASSERT_EQ(after, before);
    }
    // The listener is a local, so it is detached here while it still exists.
    processor.removeListener(&listener);

    EXPECT_LT(lowestMagi, 0.35f);
    EXPECT_GT(highestMagi, 0.8f);
    EXPECT_GT(highestRot, 25);
    EXPECT_EQ(listener.changes, changed) << "a value the roll keeps is not written";
    EXPECT_EQ(listener.gestures, listener.changes) << "each write in a host change gesture of its own";
    // The history holds at most 30 steps, so after 300 rolls from depth d it holds min(30, d +
    // 300): one step per roll until the cap.
    EXPECT_EQ(internals(processor).undoHistory.size(), std::min<size_t>(30, undoDepth + 300)) << "one undo step per roll";
}

TEST_F(RytmPanelFixture, LayoutAtTheDesignSize)
{
    expectBounds({ { &panel.sectionDie, { 686, 7, 22, 22 }, "section die" },
                   { &panel.magiKnob, { 618, 34, 90, 84 }, "MAGI" },
                   { &panel.newMagicButton, { 650, 120, 26, 26 }, "new magic" } });
    for (int lane = 0; lane < 3; ++lane)
    {
        // Rows are 42 pixels apart from y 41, giving 41, 83 and 125. The 22-high fields sit 2
        // below the row top and the 24-high rate box 1 below, centring them on the 26-high row.
        const int c = 41 + 42 * lane;
        expectBounds({ { panel.laneTiles[lane], { 12, c, 62, 26 }, "tile" },
                       { panel.laneOnButtons[lane], { 78, c, 24, 26 }, "on" },
                       { panel.laneViews[lane], { 104, c, 200, 26 }, "view" },
                       { panel.stepsFields[lane], { 314, c + 2, 52, 22 }, "steps" },
                       { panel.hitsFields[lane], { 370, c + 2, 52, 22 }, "hits" },
                       { panel.rotFields[lane], { 426, c + 2, 52, 22 }, "rotation" },
                       { panel.rateBoxes[lane], { 482, c + 1, 62, 24 }, "rate" },
                       { panel.decayFields[lane], { 548, c + 2, 68, 22 }, "decay" } });
    }
    expectTidyChildren(panel);

    // A narrow, low panel cuts its columns and rows short without negative sizes.
    panel.setSize(150, 60);
    // At 150 by 60 most columns no longer fit, so only sizes of zero or more are required rather
    // than exact bounds.
    for (int i = 0; i < panel.getNumChildComponents(); ++i)
    {
        EXPECT_GE(panel.getChildComponent(i)->getWidth(), 0);
        EXPECT_GE(panel.getChildComponent(i)->getHeight(), 0);
    }
}

TEST_F(RytmPanelFixture, RefreshRepaintsTheLaneViews)
{
    std::vector<RepaintSpy*> spies;
    for (auto* view : panel.laneViews)
        spies.push_back(&RepaintSpy::on(*view));
    // Each spy must have seen repaints covering its whole lane view, so a refresh that redraws
    // only part of a lane fails.
    panel.refresh();
    for (size_t lane = 0; lane < spies.size(); ++lane)
        EXPECT_TRUE(spies[lane]->covered(panel.laneViews[(int) lane]->getLocalBounds())) << "lane " << lane;
}
