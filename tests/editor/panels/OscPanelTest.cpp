/*
 * Tests the oscillator panel for both oscillators, A as 0 and B as 1, through a parameterised
 * fixture. knobRows lists each knob with its label, its oscillator member or a sound-wide id, and
 * its destination on A and on B; the sub and noise rows are shown only on B. Beyond bindings,
 * texts and layout, the tests check when the wave view repaints, that the current frame is drawn
 * in the oscillator's colour or dim when off, and that the view paints the same as a freshly built
 * one.
 */
#include "ChoiceLists.h"
#include "OscPanel.h"
#include "PanelTestSupport.h"
#include "ParameterIds.h"
#include "VelmoranLookAndFeel.h"

namespace
{
struct KnobRow
{
    // Index into the panel's knobs, read back through panel.knob.
    OscPanel::KnobIndex knob;
    const char* label;
    OscParam member;
    const char* global; // the sound's own parameter, or nullptr for the oscillator's member
    // Modulation destination on A and on B; -1 where the knob takes none.
    int destinationA, destinationB;
};

// Sub and noise use sound-wide ids, so they are not per oscillator; fine has a destination only on
// A, sub and noise only on B.
const KnobRow knobRows[] = {
    { OscPanel::position, "Position", OscParam::pos, nullptr, 0, 4 },
    { OscPanel::warpAmount, "Varp", OscParam::warpAmt, nullptr, 1, 5 },
    { OscPanel::level, "Nivå", OscParam::level, nullptr, 3, 7 },
    { OscPanel::octave, "Oktav", OscParam::oct, nullptr, -1, -1 },
    { OscPanel::semitones, "Halvton", OscParam::semi, nullptr, 2, 6 },
    { OscPanel::fine, "Fin", OscParam::fine, nullptr, 15, -1 },
    { OscPanel::unison, "Unison", OscParam::uni, nullptr, -1, -1 },
    { OscPanel::detune, "Detune", OscParam::detune, nullptr, -1, -1 },
    { OscPanel::blend, "Blend", OscParam::blend, nullptr, -1, -1 },
    { OscPanel::width, "Bredd", OscParam::width, nullptr, -1, -1 },
    { OscPanel::sub, "Sub", {}, "sub", -1, 8 },
    { OscPanel::noise, "Brus", {}, "noise", -1, 9 },
};

struct OscPanelFixture : ::testing::TestWithParam<int>
{
    // GetParam picks the oscillator, 0 or 1, before the panel is built.
    OscPanelFixture() : panel(content, processor, GetParam()) { panel.setBounds(0, 0, 444, 300); }

    juce::String id(const KnobRow& row) const
    {
        // The sound-wide id where the row gives one, otherwise the member's id for this
        // oscillator.
        return row.global != nullptr ? juce::String(row.global) : juce::String(oscParamId(GetParam(), row.member));
    }

    VelmoranProcessor processor;
    juce::Component content;
    OscPanel panel;
};
} // namespace

TEST_P(OscPanelFixture, EveryControlFollowsItsParameterBothWays)
{
    const int osc = GetParam();
    const auto poll = [this] { panel.refresh(); };
    expectBoundBothWays(processor, poll, panel.onButton, oscParamId(osc, OscParam::on));
    expectBoundBothWays(processor, poll, panel.tableBox, oscParamId(osc, OscParam::table));
    expectBoundBothWays(processor, poll, panel.warpBox, oscParamId(osc, OscParam::warp));
    // Sub and noise are bound only on B, since A's panel has them without a parent.
    for (const auto& row : knobRows)
        if (osc == 1 || !row.global)
            expectBoundBothWays(processor, poll, panel.knob(row.knob), id(row));
}

TEST_P(OscPanelFixture, KnobsCarryLabelsDestinationsAndColours)
{
    const bool isB = GetParam() == 1;
    const auto oscColour = isB ? palette::cyan : palette::orange;
    for (const auto& row : knobRows)
    {
        SCOPED_TRACE(row.label);
        auto& knob = panel.knob(row.knob);
        EXPECT_EQ(knob.destination, isB ? row.destinationB : row.destinationA);
        // On A the sub and noise knobs exist but are not added to the panel; their destination, -1
        // for both, was still checked above.
        if (row.global && !isB)
        {
            EXPECT_EQ(knob.getParentComponent(), nullptr) << "OSC A has no sub and noise";
            continue;
        }
        EXPECT_EQ(knob.getParentComponent(), &panel);
        EXPECT_TRUE(knob.isVisible());
        EXPECT_EQ(knob.label, juce::String::fromUTF8(row.label));
        // Oscillator knobs take A's orange or B's cyan; sub and noise are stone on B.
        EXPECT_EQ(knob.slider.findColour(juce::Slider::rotarySliderFillColourId),
                  row.global ? palette::stone : oscColour);
    }
    EXPECT_EQ(panel.onButton.getButtonText(), juce::String::fromUTF8("På"));
    EXPECT_EQ(panel.title, isB ? "OSC B" : "OSC A");
    // Twelve tables, with item ids starting at 1.
    EXPECT_EQ(panel.tableBox.getNumItems(), 12);
    EXPECT_EQ(panel.tableBox.getItemText(10), juce::String::fromUTF8("Kör"));
    EXPECT_EQ(panel.tableBox.getItemId(0), 1);
    EXPECT_EQ(panel.warpBox.getNumItems(), warpModeNames().size());
}

TEST_P(OscPanelFixture, LayoutAtTheDesignSize)
{
    const bool isB = GetParam() == 1;
    EXPECT_EQ(panel.sectionDie.getBounds(), juce::Rectangle<int>(410, 7, 22, 22));
    EXPECT_EQ(panel.onButton.getBounds(), juce::Rectangle<int>(78, 7, 50, 22));
    EXPECT_EQ(panel.tableBox.getBounds(), juce::Rectangle<int>(12, 36, 140, 24));
    EXPECT_EQ(panel.warpBox.getBounds(), juce::Rectangle<int>(160, 36, 120, 24));
    EXPECT_EQ(panel.waveView.getBounds(), juce::Rectangle<int>(12, 66, 420, 82));
    for (int i = OscPanel::position; i <= OscPanel::fine; ++i)
        EXPECT_EQ(panel.knob(i).getBounds(), juce::Rectangle<int>(12 + 70 * i, 152, 70, 74)) << i;
    const int row2 = isB ? 6 : 4;
    for (int n = 0; n < row2; ++n)
        EXPECT_EQ(panel.knob(OscPanel::unison + n).getBounds(), juce::Rectangle<int>(12 + 70 * n, 226, 70, 74)) << n;
}

TEST_P(OscPanelFixture, SwitchedOffDimsOnlyTheOscillatorKnobs)
{
    const int osc = GetParam();
    // Switched off, the oscillator's own knobs dim to about 0.45 while every other knob, the on
    // button, both lists and the view stay at 1.
    processor.setParameterValue(oscParamId(osc, OscParam::on), 0.0f);
    panel.refresh();
    for (int i = 0; i < OscPanel::knobCount; ++i)
        EXPECT_NEAR(panel.knob(i).getAlpha(), i < OscPanel::oscillatorKnobCount ? 0.45f : 1.0f, 0.003f) << i;
    for (juce::Component* c : { (juce::Component*) &panel.onButton, (juce::Component*) &panel.tableBox,
                                (juce::Component*) &panel.warpBox, (juce::Component*) &panel.waveView })
        EXPECT_EQ(c->getAlpha(), 1.0f);

    // Switching back on restores full alpha on every knob.
    processor.setParameterValue(oscParamId(osc, OscParam::on), 1.0f);
    panel.refresh();
    for (int i = 0; i < OscPanel::knobCount; ++i)
        EXPECT_EQ(panel.knob(i).getAlpha(), 1.0f) << i;
}

TEST_P(OscPanelFixture, ViewRepaintsWhenTheTableChangesOrThePositionMovesFarEnough)
{
    const int osc = GetParam();
    auto& spy = RepaintSpy::on(panel.waveView);
    const auto paint = [this] { renderComponent(panel); };

    processor.setParameterValue(oscParamId(osc, OscParam::table), 1.0f);
    processor.setParameterValue(oscParamId(osc, OscParam::pos), 0.0f);
    // The count is reset after the parameters are set, so only the requests made by refresh are
    // counted.
    spy.repaints = 0;
    panel.refresh();
    // The first refresh repaints because nothing has been drawn; painting then records the table
    // and position the view last drew.
    EXPECT_EQ(spy.repaints, 1) << "nothing drawn yet";
    paint();
    EXPECT_EQ(panel.waveView.lastTable, 1);
    EXPECT_EQ(panel.waveView.lastPosition, 0.0f);

    struct Step
    {
        OscParam member;
        float value;
        bool repaints;
        const char* what;
    };
    // Position repaints only when it moves more than 0.002 from the last drawn value: from 0.4,
    // 0.4015 and 0.3985 differ by 0.0015 and are skipped, while 0.4025 differs by 0.0025 and
    // repaints.
    const Step steps[] = {
        { OscParam::pos, 0.4f, true, "position moved" },
        { OscParam::pos, 0.4015f, false, "less than 0.002" },
        { OscParam::pos, 0.3985f, false, "less than 0.002 the other way" },
        { OscParam::pos, 0.4025f, true, "more than 0.002" },
        { OscParam::table, 5.0f, true, "another table" },
        { OscParam::warpAmt, 0.7f, false, "the warp amount changes nothing in the picture" },
        { OscParam::level, 0.3f, false, "nor does the level" },
        { OscParam::warp, 3.0f, true, "a change of either list repaints" },
    };
    for (const auto& step : steps)
    {
        const int before = spy.repaints;
        processor.setParameterValue(oscParamId(osc, step.member), step.value);
        panel.refresh();
        EXPECT_EQ(spy.repaints > before, step.repaints) << step.what;
        // Painting only after a requested repaint keeps the last drawn position at 0.4 through the
        // two small steps.
        if (spy.repaints > before)
            paint(); // only what was asked for gets painted
    }
    EXPECT_EQ(panel.waveView.lastTable, 5);
    EXPECT_NEAR(panel.waveView.lastPosition, 0.4025f, 1e-6f);
}

TEST_P(OscPanelFixture, ChoosingInTheListsRepaintsTheView)
{
    auto& spy = RepaintSpy::on(panel.waveView);
    const auto pickAnother = [](juce::ComboBox& box) {
        // Selects the next item, wrapping to the first, so the choice changes on any list of two
        // or more items and notifies at once.
        box.setSelectedItemIndex((box.getSelectedItemIndex() + 1) % box.getNumItems(), juce::sendNotificationSync);
    };
    pickAnother(panel.tableBox);
    // Each list choice repaints the view once, with no refresh called.
    EXPECT_EQ(spy.repaints, 1);
    pickAnother(panel.warpBox);
    EXPECT_EQ(spy.repaints, 2);
}

TEST_P(OscPanelFixture, CurrentFrameIsDrawnFromTheBankInTheOscillatorsColour)
{
    const int osc = GetParam();
    processor.setParameterValue(oscParamId(osc, OscParam::table), 2.0f);
    processor.setParameterValue(oscParamId(osc, OscParam::pos), 1.0f);
    auto& view = panel.waveView;
    // Expected frame points come from the view's size and table 2 of the processor's bank at
    // position 1.
    const auto geometry = WaveStackGeometry::forView((float) view.getWidth(), (float) view.getHeight());
    WaveFramePoints points;
    computeWaveFramePoints((processor.wavetableBank())[2], 1.0f, geometry, points);

    const auto colourAtPoints = [&](juce::Colour colour) {
        const auto image = renderComponent(view);
        int near = 0;
        // Every eighth point is sampled; a point counts when the 3 by 3 box around it holds at
        // least one pixel near the colour.
        for (size_t n = 0; n < points.size(); n += 8)
            near += pixelsNear(image, colour, juce::Rectangle<int>((int) points[n].x - 1, (int) points[n].y - 1, 3, 3), 40) > 0;
        return near;
    };
    // The number of sampled points, rounded up: 100 points would give 13.
    const int checked = (int) (points.size() + 7) / 8;
    EXPECT_EQ(colourAtPoints(osc == 0 ? palette::orange : palette::cyan), checked);

    // Switched off without a refresh, every sampled point must lose the oscillator's colour and
    // show the dim text colour instead.
    processor.setParameterValue(oscParamId(osc, OscParam::on), 0.0f);
    EXPECT_EQ(colourAtPoints(osc == 0 ? palette::orange : palette::cyan), 0) << "off: the frame is dim";
    EXPECT_EQ(colourAtPoints(palette::dimText), checked);
}

TEST_P(OscPanelFixture, ViewDrawsAsAFreshOneAfterItsTableOrSizeChanged)
{
    const int osc = GetParam();
    struct Step
    {
        float table;
        int width;
    };
    // The first paint outlines the ghost stack; later paints must not draw a stale one.
    for (const Step step : { Step { 1.0f, 200 }, Step { 4.0f, 200 }, Step { 4.0f, 260 }, Step { 1.0f, 260 } })
    {
        // Steps change the table, then the width, then the table back, each compared with a view
        // built new for the same table and size.
        processor.setParameterValue(oscParamId(osc, OscParam::table), step.table);
        panel.waveView.setSize(step.width, 120);
        // A new view on the same oscillator has painted nothing before, so its image is the
        // reference.
        WaveView fresh(processor, osc);
        fresh.setSize(step.width, 120);
        EXPECT_TRUE(sameImage(renderComponent(panel.waveView), renderComponent(fresh))) << step.table << " " << step.width;
    }
}

// Runs every test once for each oscillator, named A for 0 and B for 1.
INSTANTIATE_TEST_SUITE_P(BothOscillators, OscPanelFixture, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "A" : "B"; });
