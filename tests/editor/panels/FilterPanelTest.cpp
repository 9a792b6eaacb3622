/*
 * Tests the filter section panel against a live processor: each control's two-way parameter
 * binding, its label, modulation destination and colour, the type buttons, the layout at 352 by
 * 300, and the curve view and its repaints. knobRows drives most tests through pointers to
 * members, so one table covers all six knobs. The fixture builds the panel from an owner component
 * and the processor, and litButton reports which type button is lit. Type clicks are awaited by
 * pumping messages until a host listener records the write.
 */
#include "ChoicePrinting.h"
#include "ProcessorInternals.h"
#include "FilterPanel.h"
#include "PanelTestSupport.h"
#include "VelmoranLookAndFeel.h"

namespace
{
// One expected knob: a pointer to the FilterPanel member, the parameter id it binds, its UTF-8
// label, its modulation destination (-1 where it takes none) and its slider fill colour.
struct KnobRow
{
    ModKnob FilterPanel::*knob;
    const char* id;
    const char* label;
    int destination;
    juce::Colour colour;
};

// Order matters: the layout test takes the first three entries as the upper knob row and the next
// three as the lower row, left to right, and the repaint test expects only rows with a destination
// of zero or more to repaint the display area.
const KnobRow knobRows[] = {
    { &FilterPanel::cutoffKnob, "cutoff", "Cutoff", modDest::cutoff, palette::orange },
    { &FilterPanel::resonanceKnob, "res", "Resonans", modDest::resonance, palette::orange },
    { &FilterPanel::driveKnob, "drive", "Drive", modDest::drive, palette::orange },
    { &FilterPanel::keyTrackKnob, "keytrack", "Key-följ", -1, palette::stone },
    { &FilterPanel::envAmountKnob, "fenvAmt", "Env 2", -1, palette::cyan },
    { &FilterPanel::warmthKnob, "warmth", "Värme", -1, palette::stone },
};

// What the processor tells its host.
struct HostRecorder : juce::AudioProcessorListener
{
    // Records each parameter index and normalised value the processor reports, in order, so a test
    // can count writes and check their values.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back({ index, value });
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    // Begin and end both add to gestures, so one complete gesture counts two.
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++gestures; }

    std::vector<std::pair<int, float>> changes;
    int gestures = 0;
};

struct FilterPanelFixture : ::testing::Test
{
    // The panel is laid out at its design size here, and the layout test's rectangles assume 352
    // by 300.
    FilterPanelFixture() : panel(content, processor) { panel.setBounds(0, 0, 352, 300); }

    // Returns the index of the lit type button, or -1 when none is lit; a second lit button fails
    // the test, and the later index is the one returned.
    int litButton() const
    {
        int lit = -1;
        for (int i = 0; i < panel.typeButtons.size(); ++i)
            if (panel.typeButtons[i]->getToggleState())
            {
                EXPECT_EQ(lit, -1) << "more than one type lit";
                lit = i;
            }
        return lit;
    }

    // Declared before panel so the processor and content exist when the panel is built from them,
    // and are destroyed after it since members are destroyed in reverse order.
    VelmoranProcessor processor;
    juce::Component content;
    FilterPanel panel;
};
} // namespace

TEST_F(FilterPanelFixture, EveryControlFollowsItsParameterBothWays)
{
    // The binding helper calls poll after setting a parameter so the panel reads the new value;
    // the on button and every knob row are checked against their ids.
    const auto poll = [this] { panel.refresh(); };
    expectBoundBothWays(processor, poll, panel.onButton, "filterOn");
    for (const auto& row : knobRows)
        expectBoundBothWays(processor, poll, panel.*row.knob, row.id);
}

TEST_F(FilterPanelFixture, ControlsCarryTheirTextsDestinationsAndColours)
{
    for (const auto& row : knobRows)
    {
        // The pointer to member picks the knob the row names; labels are compared after UTF-8
        // decoding because some hold non-ASCII letters.
        const ModKnob& knob = panel.*row.knob;
        EXPECT_EQ(knob.label, juce::String::fromUTF8(row.label));
        EXPECT_EQ(knob.destination, row.destination) << row.label;
        EXPECT_EQ(knob.slider.findColour(juce::Slider::rotarySliderFillColourId), row.colour) << row.label;
    }
    // One text per filter type, in choice order; each tooltip must begin with its text and a
    // colon.
    const char* texts[] = { "Stege", "Diod", "Skrik", "Svep", "Kam" };
    ASSERT_EQ(panel.typeButtons.size(), choiceCount<FilterType>);
    for (int i = 0; i < choiceCount<FilterType>; ++i)
    {
        auto& button = *panel.typeButtons[i];
        EXPECT_EQ(button.getButtonText(), texts[i]);
        EXPECT_TRUE(button.getTooltip().startsWith(juce::String(texts[i]) + ": "));
        // A click does not toggle the button itself and no radio group is set, so which button is
        // lit comes only from what the panel sets.
        EXPECT_FALSE(button.getClickingTogglesState());
        EXPECT_EQ(button.getRadioGroupId(), 0);
    }
    EXPECT_EQ(panel.typeButtons[choiceIndex(FilterType::comb)]->getTooltip(),
              juce::String::fromUTF8("Kam: metalliska toner, följer tonhöjden"));
    EXPECT_EQ(panel.onButton.getButtonText(), juce::String::fromUTF8("På"));
}

TEST_F(FilterPanelFixture, LayoutAtTheDesignSize)
{
    // Type buttons start at x 14 and step 65 px, each 61 wide, so button 4 spans x 274 to 335.
    EXPECT_EQ(panel.sectionDie.getBounds(), juce::Rectangle<int>(318, 7, 22, 22));
    EXPECT_EQ(panel.onButton.getBounds(), juce::Rectangle<int>(78, 7, 50, 22));
    for (int i = 0; i < choiceCount<FilterType>; ++i)
        EXPECT_EQ(panel.typeButtons[i]->getBounds(), juce::Rectangle<int>(14 + 65 * i, 36, 61, 24)) << i;
    EXPECT_EQ(panel.displayArea, juce::Rectangle<int>(12, 66, 328, 74));
    // Knob rows are 109 wide and 78 then 74 high; knob i in a row is shifted by 109 times i, so
    // the third starts at x 230.
    const juce::Rectangle<int> row1(12, 144, 109, 78), row2(12, 222, 109, 74);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ((panel.*knobRows[i].knob).getBounds(), row1.translated(109 * i, 0)) << i;
        EXPECT_EQ((panel.*knobRows[i + 3].knob).getBounds(), row2.translated(109 * i, 0)) << i;
    }
}

TEST_F(FilterPanelFixture, TypeButtonsWriteOnlyTheTypeAndLightTheirButton)
{
    const int filterIndex = processor.parameterTree().getParameter("filter")->getParameterIndex();
    // Undo depth, load count and every other parameter's state are captured so the loop can show a
    // type click touches nothing else.
    const auto undoBefore = internals(processor).undoHistory.size();
    const int loadsBefore = processor.loadCount();
    const auto otherValues = [this] {
        auto state = processor.parameterTree().copyState();
        // Removing the filter child leaves the tree of all other parameters for comparison.
        state.removeChild(state.getChildWithProperty("id", "filter"), nullptr);
        return state;
    };
    const auto othersBefore = otherValues();

    for (const int type : { 3, 0, 4, 4, 1 }) // the second 4 clicks the button that is already lit
    {
        SCOPED_TRACE(type);
        // A fresh listener for each click, so changes and gestures count only that click.
        HostRecorder host;
        processor.addListener(&host);
        auto& button = *panel.typeButtons[type];
        button.triggerClick();
        // The write is awaited by pumping messages, so it need not happen inside triggerClick; if
        // it never arrives the assertion ends the test.
        ASSERT_TRUE(pumpMessagesUntil([&] { return !host.changes.empty(); })) << "the click was not handled";
        processor.removeListener(&host);

        // Clicking the button that is already lit still gives exactly one write.
        ASSERT_EQ(host.changes.size(), 1u) << "one write, the type";
        EXPECT_EQ(host.changes[0].first, filterIndex);
        // The host receives the normalised value, the type divided by 4, so type 3 arrives as
        // 0.75.
        EXPECT_FLOAT_EQ(host.changes[0].second, (float) type / 4.0f);
        EXPECT_EQ(host.gestures, 2) << "one change gesture around the write, as a knob's";
        // The raw value is the plain type index, 0 to 4.
        EXPECT_EQ(processor.getParameterRaw("filter"), (float) type);
        EXPECT_EQ(litButton(), type);
    }
    // After all five clicks there is still no new undo entry and no load.
    EXPECT_EQ(internals(processor).undoHistory.size(), undoBefore);
    EXPECT_EQ(processor.loadCount(), loadsBefore);
    EXPECT_TRUE(otherValues().isEquivalentTo(othersBefore));
}

TEST_F(FilterPanelFixture, PollLightsTheTypeSetFromOutside)
{
    for (const int type : { 2, 4, 0 })
    {
        // Setting the parameter directly bypasses the buttons, so only refresh can light the
        // matching one.
        processor.setParameterValue("filter", (float) type);
        panel.refresh();
        EXPECT_EQ(litButton(), type);
    }
}

TEST_F(FilterPanelFixture, CurveFollowsItsParametersAndRepaintsWithItsKnobs)
{
    // No refresh is called before currentSettings, so the view must read these values from the
    // processor itself; filter value 2 is expected to map to the scream type.
    processor.setParameterValue("filterOn", 0.0f);
    processor.setParameterValue("filter", 2.0f);
    processor.setParameterValue("cutoff", 1234.0f);
    processor.setParameterValue("res", 0.5f);
    processor.setParameterValue("drive", 0.25f);
    const auto s = panel.curveView.currentSettings();
    EXPECT_FALSE(s.on);
    EXPECT_EQ(s.type, FilterType::scream);
    EXPECT_NEAR(s.cutoff, 1234.0f, 0.01f);
    EXPECT_FLOAT_EQ(s.resonance, 0.5f);
    EXPECT_FLOAT_EQ(s.drive, 0.25f);

    // Made visible so the repaints the panel asks for are requested and seen by the spy.
    panel.setVisible(true);
    auto& spy = RepaintSpy::on(panel);
    for (const auto& row : knobRows)
    {
        spy.clear();
        auto& slider = (panel.*row.knob).slider;
        // Each slider moves to 37% of its range with a synchronous notification; every knob
        // repaints its own bounds, and only knobs with a destination also repaint the display
        // area.
        slider.setValue(slider.proportionOfLengthToValue(0.37), juce::sendNotificationSync);
        EXPECT_EQ(spy.covered(panel.displayArea), row.destination >= 0) << row.label;
        EXPECT_TRUE(spy.covered((panel.*row.knob).getBounds())) << row.label;
    }

    spy.clear();
    // A type click must repaint the whole panel, awaited through the message loop as in the
    // type-button test.
    panel.typeButtons[1]->triggerClick();
    EXPECT_TRUE(pumpMessagesUntil([&] { return spy.covered(panel.getLocalBounds()); }));
}
