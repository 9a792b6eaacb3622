/*
 * Tests the modulation matrix panel: sixteen slots of source list, destination list and amount
 * slider, a row of source tiles, and a clear button. Slot n binds parameters named from its
 * number, such as m5Amt for slot 5's amount. Refresh reads the parameters into the lists, colours
 * each amount bar from its source and dims slots with no source. Clear removes every source as one
 * undoable step, and the layout test checks two columns of eight slots.
 */
#include "ProcessorInternals.h"
#include "ChoiceLists.h"
#include "ModKnob.h"
#include "ModPanel.h"
#include "SectionPanelTestSupport.h"

namespace
{
struct ModPanelFixture : SectionPanelFixture<ModPanel>
{
    ModPanelFixture() : SectionPanelFixture({ 12, 568, 640, 240 }) {}

    // Slot is 1-based, so id(16, "Src") gives m16Src while the panel's arrays use index 15.
    juce::String id(int slot, const char* suffix) { return "m" + juce::String(slot) + suffix; }
};
} // namespace

TEST_F(ModPanelFixture, SlotControlsFollowTheirParametersBothWays)
{
    // The first and last slot of each column of eight.
    for (const int slot : { 1, 8, 9, 16 })
    {
        const int j = slot - 1;
        auto& source = *panel.sourceBoxes[j];
        auto& destination = *panel.destinationBoxes[j];
        auto& amount = *panel.amountSliders[j];

        // List item ids are the parameter value plus one: source 12 selects id 13 and destination
        // 3 selects id 4.
        processor.setParameterValue(id(slot, "Src"), 12.0f);
        processor.setParameterValue(id(slot, "Dst"), 3.0f);
        processor.setParameterValue(id(slot, "Amt"), -0.4f);
        panel.refresh();
        EXPECT_EQ(source.getSelectedId(), 13) << slot;
        EXPECT_EQ(destination.getSelectedId(), 4) << slot;
        EXPECT_NEAR(amount.getValue(), -0.4, 1e-4) << slot;

        const auto before = parameterValues(processor);
        // Going the other way, id 19 writes 18 and id 16 writes 15, the last item of each list.
        source.setSelectedId(19, juce::sendNotificationSync);
        destination.setSelectedId(16, juce::sendNotificationSync);
        amount.setValue(0.75, juce::sendNotificationSync);
        EXPECT_EQ(processor.getParameterRaw(id(slot, "Src")), 18.0f);
        EXPECT_EQ(processor.getParameterRaw(id(slot, "Dst")), 15.0f);
        EXPECT_NEAR(processor.getParameterRaw(id(slot, "Amt")), 0.75f, 1e-4f);
        auto after = parameterValues(processor);
        // Only the slot's own three parameters may differ from before.
        for (const char* suffix : { "Src", "Dst", "Amt" })
            after[id(slot, suffix)] = before.at(id(slot, suffix));
        EXPECT_EQ(after, before) << "slot " << slot << " moved another parameter";
    }
}

TEST_F(ModPanelFixture, ListsTilesAndTexts)
{
    EXPECT_EQ(panel.getChildComponent(0), &panel.sectionDie);
    EXPECT_EQ(panel.subtitle, "");
    // One tile per modulation source, each carrying its own index.
    ASSERT_EQ(panel.sourceTiles.size(), modSource::count);
    for (int i = 0; i < modSource::count; ++i)
        EXPECT_EQ(panel.sourceTiles[i]->sourceIndex, i);
    for (int j = 0; j < 16; ++j)
    {
        const auto& source = *panel.sourceBoxes[j];
        const auto& destination = *panel.destinationBoxes[j];
        // 19 sources with a dash first and 16 destinations; item ids run one above the index, so
        // item 18 has id 19.
        ASSERT_EQ(source.getNumItems(), 19);
        ASSERT_EQ(destination.getNumItems(), 16);
        EXPECT_EQ(source.getItemText(0), "-");
        EXPECT_EQ(source.getItemText(18), "Rytm 3");
        EXPECT_EQ(source.getItemId(18), 19);
        EXPECT_EQ(destination.getItemText(0), "A position");
        EXPECT_EQ(destination.getItemText(15), "Fin");
        EXPECT_EQ(destination.getItemText(2), juce::String::fromUTF8("A tonhöjd"));

        const auto& amount = *panel.amountSliders[j];
        EXPECT_EQ(amount.getSliderStyle(), juce::Slider::LinearBar);
        EXPECT_EQ(amount.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ(amount.findColour(juce::Slider::backgroundColourId).getARGB(), 0xff232527u);
        EXPECT_EQ(amount.findColour(juce::Slider::textBoxOutlineColourId).getARGB(), 0xff34383bu);
        EXPECT_EQ(amount.findColour(juce::Slider::textBoxTextColourId).getARGB(), 0xffd9d6cfu);
    }
    EXPECT_EQ(panel.clearButton.getButtonText(), "Rensa");
    EXPECT_EQ(panel.clearButton.getTooltip(), "Tar bort all modulation");
}

TEST_F(ModPanelFixture, RefreshColoursBarsBySourceGroupAndDimsEmptySlots)
{
    struct Case
    {
        float source;
        juce::uint32 bar;
        float alpha;
    };
    // Each case pairs a source value with its expected bar colour and alpha; source 0 is the empty
    // slot and dims to 0.45, and sources 1 and 4 share a colour, as do 16 and 18.
    const Case cases[] = {
        { 0, 0x8c8b8e91, 0.45f },  { 1, 0x8cff8a1f, 1.0f },  { 4, 0x8cff8a1f, 1.0f },  { 5, 0x8c4fd1e0, 1.0f },
        { 9, 0x8cb9b6ae, 1.0f },   { 12, 0x8ce56b5c, 1.0f }, { 15, 0x8cb58cf0, 1.0f }, { 16, 0x8ce0c14f, 1.0f },
        { 18, 0x8ce0c14f, 1.0f },
    };
    for (int j = 0; j < 16; ++j)
    {
        // Sixteen slots cycle through the nine cases, so slot 10 gets source 0 again.
        const auto& c = cases[(size_t) j % std::size(cases)];
        processor.setParameterValue(id(j + 1, "Src"), c.source);
    }
    panel.refresh();
    for (int j = 0; j < 16; ++j)
    {
        const auto& c = cases[(size_t) j % std::size(cases)];
        EXPECT_EQ(panel.amountSliders[j]->findColour(juce::Slider::trackColourId).getARGB(), c.bar) << "slot " << j + 1;
        // A component keeps its alpha in 1/255 steps.
        EXPECT_NEAR(panel.amountSliders[j]->getAlpha(), c.alpha, 1.0f / 255.0f) << "slot " << j + 1;
        EXPECT_NEAR(panel.destinationBoxes[j]->getAlpha(), c.alpha, 1.0f / 255.0f) << "slot " << j + 1;
        // Only the amount and destination dim; the source list stays at full alpha.
        EXPECT_FLOAT_EQ(panel.sourceBoxes[j]->getAlpha(), 1.0f) << "slot " << j + 1;
    }

    // Choosing a source brings the slot back on the next tick.
    processor.setParameterValue(id(1, "Src"), 3.0f);
    panel.refresh();
    EXPECT_FLOAT_EQ(panel.amountSliders[0]->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(panel.destinationBoxes[0]->getAlpha(), 1.0f);
}

TEST_F(ModPanelFixture, ClearRemovesEverySourceAndUndoBringsThemBack)
{
    // Made visible so the spy sees the repaint the clear asks for.
    content.setVisible(true);

    const struct
    {
        int slot, source, destination;
        float amount;
    } routes[] = { { 1, 1, 0, 0.5f }, { 5, 12, 10, -0.3f }, { 16, 18, 15, 1.0f } };
    for (const auto& r : routes)
    {
        processor.setParameterValue(id(r.slot, "Src"), (float) r.source);
        processor.setParameterValue(id(r.slot, "Dst"), (float) r.destination);
        processor.setParameterValue(id(r.slot, "Amt"), r.amount);
    }
    const auto withRoutes = parameterValues(processor);
    // Clearing must add exactly one undo entry, whatever the number of routes.
    const auto undoDepth = internals(processor).undoHistory.size();
    auto& spy = RepaintSpy::on(content);

    panel.clearButton.onClick();
    // Clear repaints the whole content component, not only the panel.
    EXPECT_TRUE(spy.covered(content.getLocalBounds()));
    EXPECT_EQ(internals(processor).undoHistory.size(), undoDepth + 1);
    auto expected = withRoutes;
    // Only sources go to 0; destinations and amounts keep their values.
    for (int n = 1; n <= 16; ++n)
        expected[id(n, "Src")] = 0.0f;
    EXPECT_EQ(parameterValues(processor), expected);
    const RouteParameters routeParameters(processor.parameterTree());
    ModRings rings;
    for (int destination = 0; destination < modDest::count; ++destination)
    {
        // With every source cleared, no destination gets a ring.
        modRingsFor(routeParameters, destination, 0.5f, 40.0f, rings);
        EXPECT_TRUE(rings.empty()) << destination;
    }

    // One undo restores every source, and the source lists show them with no refresh called by the
    // test.
    processor.undo();
    for (const auto& r : routes)
    {
        EXPECT_EQ(processor.getParameterRaw(id(r.slot, "Src")), (float) r.source);
        EXPECT_EQ(panel.sourceBoxes[r.slot - 1]->getSelectedId(), r.source + 1);
    }
}

TEST_F(ModPanelFixture, DoubleClickAndAltClickSetTheAmountToZero)
{
    auto& amount = *panel.amountSliders[4];
    // The fifth slot's slider gets its own bounds so the mouse events land in its middle at 45, 8.
    amount.setBounds(0, 0, 90, 16);
    const juce::Point<float> middle(45.0f, 8.0f);

    processor.setParameterValue(id(5, "Amt"), 0.6f);
    // A double click event with a click count of 2 resets the amount to 0.
    amount.mouseDoubleClick(mouseEvent(amount, middle, juce::ModifierKeys(), middle, false, 2));
    EXPECT_EQ(processor.getParameterRaw(id(5, "Amt")), 0.0f);

    processor.setParameterValue(id(5, "Amt"), -0.6f);
    const juce::ModifierKeys altClick(juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    // Alt-click: down with alt and the left button, then up with alt alone, also resets a negative
    // amount to 0.
    amount.mouseDown(mouseEvent(amount, middle, altClick, middle));
    amount.mouseUp(mouseEvent(amount, middle, juce::ModifierKeys(juce::ModifierKeys::altModifier), middle));
    EXPECT_EQ(processor.getParameterRaw(id(5, "Amt")), 0.0f);
}

TEST_F(ModPanelFixture, LayoutAtTheDesignSize)
{
    expectBounds({ { &panel.sectionDie, { 606, 7, 22, 22 }, "section die" },
                   { &panel.clearButton, { 544, 7, 56, 22 }, "clear" } });
    for (int i = 0; i < modSource::count; ++i)
        EXPECT_EQ(panel.sourceTiles[i]->getBounds(), juce::Rectangle<int>(12 + 68 * (i % 9), i < 9 ? 34 : 55, 64, 18))
            << "tile " << i;
    for (int j = 0; j < 16; ++j)
    {
        // Slots 1 to 8 fill the left column and 9 to 16 the right, 314 px over; rows are 19 px
        // apart, so slot 16 (j 15) sits at x 326, y 210.
        const int x = 12 + 314 * (j / 8);
        const int y = 77 + 19 * (j % 8);
        expectBounds({ { panel.sourceBoxes[j], { x + 19, y, 88, 18 }, "source" },
                       { panel.destinationBoxes[j], { x + 109, y, 98, 18 }, "destination" },
                       { panel.amountSliders[j], { x + 210, y + 1, 90, 16 }, "amount" } });
    }
    expectTidyChildren(panel);
}
