/*
 * Tests the effects panel: each knob and the echo time list bind both ways to their parameters,
 * knobs carry the labels, colours and bounds in knobRows, and the panel takes English texts when
 * built inside a LanguageScope. Only the level knob has a modulation destination, and only it
 * accepts a dragged source tile.
 */
#include "FxPanel.h"
#include "PanelTestSupport.h"
#include "VelmoranLookAndFeel.h"

namespace
{
struct KnobRow
{
    ModKnob FxPanel::*knob;
    const char* id;
    const char* label;
    int destination;
    juce::Colour colour;
    juce::Rectangle<int> bounds;
};

// Bounds are at the 270 by 240 design size; the gap on the lower row at x 134 is where the delay
// time box sits.
const KnobRow knobRows[] = {
    { &FxPanel::distKnob, "dist", "Dist", -1, palette::orange, { 12, 36, 61, 88 } },
    { &FxPanel::chorusKnob, "chorus", "Chorus", -1, palette::cyan, { 73, 36, 61, 88 } },
    { &FxPanel::echoKnob, "delayMix", "Eko", -1, palette::cyan, { 134, 36, 61, 88 } },
    { &FxPanel::feedbackKnob, "delayFb", "Återkoppl.", -1, palette::cyan, { 195, 36, 61, 88 } },
    { &FxPanel::roomKnob, "revMix", "Rum", -1, palette::stone, { 12, 130, 61, 88 } },
    { &FxPanel::sizeKnob, "revSize", "Storlek", -1, palette::stone, { 73, 130, 61, 88 } },
    { &FxPanel::levelKnob, "level", "Volym", 13, palette::pointer, { 195, 130, 61, 88 } },
};

struct FxPanelFixture : ::testing::Test
{
    FxPanelFixture() : panel(content, processor) { panel.setBounds(0, 0, 270, 240); }

    VelmoranProcessor processor;
    juce::Component content;
    FxPanel panel;
};

// A drag description for a source tile; only its description text is set, with no source
// component.
juce::DragAndDropTarget::SourceDetails tileDrag()
{
    return { "src:3", nullptr, {} };
}
} // namespace

TEST_F(FxPanelFixture, EveryControlFollowsItsParameterBothWays)
{
    const auto poll = [this] { panel.refresh(); };
    for (const auto& row : knobRows)
        expectBoundBothWays(processor, poll, panel.*row.knob, row.id);
    expectBoundBothWays(processor, poll, panel.delayTimeBox, "delayTime");
}

TEST_F(FxPanelFixture, KnobsCarryTheirLabelsColoursAndOnlyTheLevelTakesModulation)
{
    for (const auto& row : knobRows)
    {
        ModKnob& knob = panel.*row.knob;
        EXPECT_EQ(knob.label, juce::String::fromUTF8(row.label));
        EXPECT_EQ(knob.destination, row.destination) << row.label;
        EXPECT_EQ(knob.slider.findColour(juce::Slider::rotarySliderFillColourId), row.colour) << row.label;
        // A knob accepts the tile only when its destination is 13, which only the level row has.
        EXPECT_EQ(knob.isInterestedInDragSource(tileDrag()), row.destination == 13) << row.label;
    }
}

TEST_F(FxPanelFixture, EchoTimeListShowsTheBeatDivisions)
{
    auto& box = panel.delayTimeBox;
    // Six items with ids starting at 1.
    ASSERT_EQ(box.getNumItems(), 6);
    EXPECT_EQ(box.getItemId(0), 1);
    EXPECT_EQ(box.getItemText(0), "1/16");
    EXPECT_EQ(box.getItemText(5), "1/2");
    EXPECT_EQ(box.getTooltip(), "Eko-tid i takt");
    // Parameter value 2 selects the third item, whose text must be 3/16.
    processor.setParameterValue("delayTime", 2.0f);
    EXPECT_EQ(box.getText(), "3/16");
}

TEST_F(FxPanelFixture, LayoutAtTheDesignSize)
{
    EXPECT_EQ(panel.sectionDie.getBounds(), juce::Rectangle<int>(236, 7, 22, 22));
    for (const auto& row : knobRows)
        EXPECT_EQ((panel.*row.knob).getBounds(), row.bounds) << row.label;
    EXPECT_EQ(panel.delayTimeBox.getBounds(), juce::Rectangle<int>(136, 162, 57, 24));
}

TEST(FxPanel, FeedbackLabelIsTranslatedWhenBuiltInEnglish)
{
    // The panel is built here inside the scope rather than in the fixture, so its texts come out
    // in English.
    LanguageScope english(true, true);
    VelmoranProcessor processor;
    juce::Component content;
    FxPanel panel(content, processor);
    EXPECT_EQ(panel.feedbackKnob.label, "Feedback");
    EXPECT_EQ(panel.delayTimeBox.getTooltip(), "Echo time in tempo");
}
