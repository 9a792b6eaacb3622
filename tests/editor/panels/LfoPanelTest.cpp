/*
 * Tests the LFO panel, which shows one of four LFOs at a time behind tab buttons. Through the
 * shared section fixture it checks that each tab rebinds every control, the tile and the view to
 * that LFO's own parameters, that refresh enables and dims controls from the shown LFO's sync and
 * shape, and the texts, items and layout. Tests either set a parameter and call refresh to read it
 * into the control, or move a control and read the parameter.
 */
#include "ChoiceLists.h"
#include "LfoPanel.h"
#include "ParameterIds.h"
#include "PanelTestSupport.h"
#include "SectionPanelTestSupport.h"

namespace
{
struct LfoPanelFixture : SectionPanelFixture<LfoPanel>
{
    LfoPanelFixture() : SectionPanelFixture({ 740, 390, 528, 170 }) {}
};
} // namespace

TEST_F(LfoPanelFixture, EachTabBindsEveryControlToItsOwnLfo)
{
    // Each control, in the parameter's plain values, with two values to try.
    struct Control
    {
        LfoParam member;
        juce::Component& control;
        // fromProcessor is written to the parameter and must show in the control; fromControl is
        // then set through the control and must reach the parameter, so the two differ for each
        // control.
        double fromProcessor, fromControl;
    };
    const Control controls[] = {
        { LfoParam::shape, panel.shapeBox, 6, 8 },      { LfoParam::beats, panel.beatsBox, 2, 7 },
        { LfoParam::sync, panel.syncButton, 0, 1 },     { LfoParam::retrig, panel.retrigButton, 0, 1 },
        { LfoParam::rate, panel.rateKnob, 7.5, 0.5 },   { LfoParam::smooth, panel.smoothKnob, 0.3, 0.8 },
        { LfoParam::euHits, panel.hitsKnob, 5, 2 },     { LfoParam::euSteps, panel.stepsKnob, 12, 4 },
    };
    // Tabs are visited out of order so a binding left over from an earlier tab shows up as a wrong
    // parameter.
    for (const int tab : { 2, 0, 3, 1 })
    {
        // onClick is called directly, so the toggle states checked below come from the panel and
        // not from a click on the button.
        panel.tabButtons[tab]->onClick();
        EXPECT_EQ(panel.selectedLfo, tab);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(panel.tabButtons[i]->getToggleState(), i == tab) << "tab " << i;
        EXPECT_EQ(panel.lfoView.lfoIndex, tab);
        EXPECT_EQ(panel.lfoTile.sourceIndex, tab);
        // Source names are looked up at sourceIndex plus one, so tab 2 must read LFO 3.
        EXPECT_EQ(modSourceNames()[panel.lfoTile.sourceIndex + 1], "LFO " + juce::String(tab + 1));

        for (const auto& c : controls)
        {
            // Each tab has its own parameter id for every member.
            const juce::String id = lfoParamId(tab, c.member);
            processor.setParameterValue(id, (float) c.fromProcessor);
            panel.refresh();
            EXPECT_NEAR(shownValue(c.control), c.fromProcessor, 1e-3) << id;

            // Moving a dimmed or disabled knob still reaches the parameter; the user cannot do it
            // while disabled, but the binding stays in place.
            const auto before = parameterValues(processor);
            moveControl(c.control, c.fromControl);
            EXPECT_NEAR(processor.getParameterRaw(id), c.fromControl, 1e-3) << id;
            auto after = parameterValues(processor);
            // The moved parameter is reset to its old value in the copy, so any remaining
            // difference means another parameter changed.
            after[id] = before.at(id);
            EXPECT_EQ(after, before) << id << " moved another parameter too";
        }
    }
}

TEST_F(LfoPanelFixture, ControlsCarryTheirTextsAndItems)
{
    // The section die must be the panel's first child.
    EXPECT_EQ(panel.getChildComponent(0), &panel.sectionDie);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(panel.tabButtons[i]->getButtonText(), juce::String(i + 1));
        // All four tabs share radio group 77.
        EXPECT_EQ(panel.tabButtons[i]->getRadioGroupId(), 77);
    }
    EXPECT_EQ(panel.shapeBox.getNumItems(), choiceCount<LfoShape>);
    EXPECT_EQ(panel.shapeBox.getItemText(choiceIndex(LfoShape::euclid)), "Euklid");
    EXPECT_EQ(panel.beatsBox.getNumItems(), 9);
    EXPECT_EQ(panel.syncButton.getButtonText(), "Synk");
    EXPECT_EQ(panel.retrigButton.getButtonText(), "Omstart");
    EXPECT_EQ(panel.rateKnob.label, "Fart");
    EXPECT_EQ(panel.smoothKnob.label, "Mjukhet");
    EXPECT_EQ(panel.hitsKnob.label, "Slag");
    EXPECT_EQ(panel.stepsKnob.label, "Steg");
    // Hits and steps get their own fill colour, while rate leaves it unset.
    EXPECT_EQ(panel.hitsKnob.slider.findColour(juce::Slider::rotarySliderFillColourId).getARGB(), 0xffe0c14fu);
    EXPECT_EQ(panel.stepsKnob.slider.findColour(juce::Slider::rotarySliderFillColourId).getARGB(), 0xffe0c14fu);
    EXPECT_FALSE(panel.rateKnob.slider.isColourSpecified(juce::Slider::rotarySliderFillColourId));
    for (auto* k : { &panel.rateKnob, &panel.smoothKnob, &panel.hitsKnob, &panel.stepsKnob })
        EXPECT_EQ(k->destination, -1);
}

TEST_F(LfoPanelFixture, RefreshEnablesAndDimsBySyncAndShape)
{
    struct Case
    {
        float sync, shape;
        bool beatsEnabled, rateEnabled;
        float rateAlpha, euclidAlpha;
    };
    // Shape values are the choice indices of the shapes.
    const float sine = (float) choiceIndex(LfoShape::sine), chaos = (float) choiceIndex(LfoShape::chaos),
                euclid = (float) choiceIndex(LfoShape::euclid);
    // Sync on enables the beats list and disables rate at 0.4 alpha; hits and steps stay enabled
    // and are only dimmed to 0.4 unless the shape is euclid.
    const Case cases[] = {
        { 1, sine, true, false, 0.4f, 0.4f },
        { 0, sine, false, true, 1.0f, 0.4f },
        { 1, euclid, true, false, 0.4f, 1.0f },
        { 0, chaos, false, true, 1.0f, 0.4f },
    };
    // Tab 1 shows the second LFO, whose parameters use index 1 in lfoParamId.
    panel.selectLfo(1);
    for (const auto& c : cases)
    {
        processor.setParameterValue(lfoParamId(1, LfoParam::sync), c.sync);
        processor.setParameterValue(lfoParamId(1, LfoParam::shape), c.shape);
        // LFO 1 stands opposite, so the panel must read the LFO it shows.
        processor.setParameterValue(lfoParamId(0, LfoParam::sync), 1.0f - c.sync);
        processor.setParameterValue(lfoParamId(0, LfoParam::shape), c.shape == euclid ? sine : euclid);
        panel.refresh();
        EXPECT_EQ(panel.beatsBox.isEnabled(), c.beatsEnabled);
        EXPECT_EQ(panel.rateKnob.slider.isEnabled(), c.rateEnabled);
        EXPECT_FLOAT_EQ(panel.rateKnob.getAlpha(), c.rateAlpha);
        EXPECT_FLOAT_EQ(panel.hitsKnob.getAlpha(), c.euclidAlpha);
        EXPECT_FLOAT_EQ(panel.stepsKnob.getAlpha(), c.euclidAlpha);
        EXPECT_TRUE(panel.hitsKnob.slider.isEnabled());
        EXPECT_TRUE(panel.stepsKnob.slider.isEnabled());
    }
}

TEST_F(LfoPanelFixture, LayoutAtTheDesignSize)
{
    // Tabs start at x 52 and step 30 px, so tab 4 sits at 142; the four knobs step 52 px from x
    // 306.
    expectBounds({ { &panel.sectionDie, { 494, 7, 22, 22 }, "section die" },
                   { panel.tabButtons[0], { 52, 7, 28, 22 }, "tab 1" },
                   { panel.tabButtons[3], { 142, 7, 28, 22 }, "tab 4" },
                   { &panel.lfoTile, { 180, 7, 70, 22 }, "tile" },
                   { &panel.lfoView, { 12, 36, 170, 124 }, "view" },
                   { &panel.shapeBox, { 190, 36, 110, 24 }, "shape" },
                   { &panel.beatsBox, { 190, 64, 110, 24 }, "beats" },
                   { &panel.syncButton, { 190, 92, 110, 24 }, "sync" },
                   { &panel.retrigButton, { 190, 116, 110, 24 }, "retrig" },
                   { &panel.rateKnob, { 306, 54, 52, 88 }, "rate" },
                   { &panel.smoothKnob, { 358, 54, 52, 88 }, "smooth" },
                   { &panel.hitsKnob, { 410, 54, 52, 88 }, "hits" },
                   { &panel.stepsKnob, { 462, 54, 52, 88 }, "steps" } });
    expectTidyChildren(panel);
}
