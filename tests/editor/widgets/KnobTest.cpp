/*
 * Drives Knob, BarField and ModKnob sliders with synthetic mouse events and checks the parameter
 * values they write. It also checks that dropping a modulation source adds a route and how route
 * rings are laid out and painted. The helpers press, drag and release; double-click; and alt-click
 * a slider at fixed points. dragOf wraps a description string as drag details with no source
 * component, since only the description is checked.
 */
#include "BarField.h"
#include "EditorTestSupport.h"
#include "Knob.h"
#include "ModKnob.h"
#include "SoundVariation.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// The left button is held while pressing and dragging. Releases pass empty modifiers.
const auto noMods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
const auto altClick = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);

// Presses at one point of a slider, drags to another and releases.
void drag(juce::Slider& slider, juce::Point<float> from, juce::Point<float> to)
{
    slider.mouseDown(mouseEvent(slider, from, noMods, from));
    slider.mouseDrag(mouseEvent(slider, to, noMods, from, true));
    slider.mouseUp(mouseEvent(slider, to, juce::ModifierKeys(), from, true));
}

void doubleClick(juce::Slider& slider)
{
    // A click count of 2 makes this a double-click event.
    slider.mouseDoubleClick(mouseEvent(slider, { 5.0f, 5.0f }, noMods, { 5.0f, 5.0f }, false, 2));
}

void altClickOn(juce::Slider& slider)
{
    const juce::Point<float> at(5.0f, 5.0f);
    slider.mouseDown(mouseEvent(slider, at, altClick, at));
    slider.mouseUp(mouseEvent(slider, at, juce::ModifierKeys(), at));
}

juce::DragAndDropTarget::SourceDetails dragOf(const juce::String& description)
{
    return { description, nullptr, {} };
}
} // namespace

TEST(Knob, IsARotaryWithoutTextBoxThatStopsAtItsEnds)
{
    Knob knob;
    EXPECT_EQ(knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ(knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    const auto rotary = knob.slider.getRotaryParameters();
    // The arc spans 1.5π, from 1.25π to 2.75π, and stopAtEnd keeps dragging from wrapping past
    // either end.
    EXPECT_FLOAT_EQ(rotary.startAngleRadians, 1.25f * pi);
    EXPECT_FLOAT_EQ(rotary.endAngleRadians, 2.75f * pi);
    EXPECT_TRUE(rotary.stopAtEnd);

    // The slider keeps the full width and leaves 26 pixels below it. At a height of 20 its height
    // stays at 0 instead of going negative.
    knob.setBounds(0, 0, 56, 62);
    EXPECT_EQ(knob.slider.getBounds(), juce::Rectangle<int>(0, 0, 56, 36));
    knob.setBounds(0, 0, 56, 20);
    EXPECT_EQ(knob.slider.getBounds(), juce::Rectangle<int>(0, 0, 56, 0));
}

TEST(Knob, DragsVerticallyAndHorizontallyAndClampsAtTheEnd)
{
    TreeProcessor proc;
    proc.set("level", 0.2f);
    Knob knob;
    knob.setBounds(0, 0, 60, 80);
    knob.attach(proc.parameters, "level", "Nivå");

    // 25 right and 50 up: 75 of the 250 pixels of a full sweep.
    drag(knob.slider, { 30.0f, 30.0f }, { 55.0f, -20.0f });
    EXPECT_NEAR(proc.get("level"), 0.5f, 1e-6f);

    // A long drag past the end stays at the maximum instead of wrapping round.
    drag(knob.slider, { 30.0f, 30.0f }, { 30.0f, -200.0f });
    EXPECT_NEAR(proc.get("level"), 1.0f, 1e-6f);

    // The third drag starts from the clamped 1.0. Sixty pixels left subtract 0.24, which gives
    // 0.76.
    drag(knob.slider, { 30.0f, 30.0f }, { -30.0f, 30.0f });
    EXPECT_NEAR(proc.get("level"), 0.76f, 1e-6f);
}

TEST(Knob, ValueLineShowsTheParametersOwnText)
{
    TreeProcessor proc;
    Knob knob;
    knob.attach(proc.parameters, "level", "Nivå"); // a UTF-8 literal label
    EXPECT_EQ(knob.label, juce::String::fromUTF8("Nivå"));
    // The text comes from the parameter; "level" starts at 0.8.
    EXPECT_EQ(knob.slider.getTextFromValue(knob.slider.getValue()), "80 %");
    proc.set("level", 0.25f);
    EXPECT_EQ(knob.slider.getTextFromValue(knob.slider.getValue()), "25 %");
}

TEST(Knob, DoubleClickOrAltClickResetsOnlyOnceAttached)
{
    TreeProcessor proc;
    Knob knob;
    knob.setBounds(0, 0, 60, 80);
    // Before attach, the value is set on the slider directly, so there is no parameter to reset
    // to.
    knob.slider.setValue(0.3);
    doubleClick(knob.slider);
    altClickOn(knob.slider);
    EXPECT_DOUBLE_EQ(knob.slider.getValue(), 0.3) << "no reset before attach";

    knob.attach(proc.parameters, "missing", "X");
    doubleClick(knob.slider);
    EXPECT_DOUBLE_EQ(knob.slider.getValue(), 0.3) << "an unknown ID leaves the reset off";

    knob.attach(proc.parameters, "pan", "Panorering");
    proc.set("pan", 0.7f);
    doubleClick(knob.slider);
    // Double-click returns pan to its default of 0.
    EXPECT_FLOAT_EQ(proc.get("pan"), 0.0f);

    proc.set("pan", -0.4f);
    altClickOn(knob.slider);
    EXPECT_FLOAT_EQ(proc.get("pan"), 0.0f);

    // Attached again to another parameter: the reset and the edits follow the new one.
    knob.attach(proc.parameters, "steps", "Steg");
    proc.set("steps", 3.0f);
    doubleClick(knob.slider);
    // steps resets to its default of 8.
    EXPECT_EQ(proc.get("steps"), 8.0f);
    proc.set("pan", -0.4f);
    // A drag of 20 up moves only steps, so the earlier pan attachment no longer follows the
    // slider.
    drag(knob.slider, { 30.0f, 30.0f }, { 30.0f, 10.0f });
    EXPECT_FLOAT_EQ(proc.get("pan"), -0.4f);
    EXPECT_GT(proc.get("steps"), 8.0f);
}

TEST(BarField, BarTakesTheWidthLeftOfTheCaption)
{
    BarField field;
    EXPECT_EQ(field.slider.getSliderStyle(), juce::Slider::LinearBar);
    EXPECT_EQ(field.slider.findColour(juce::Slider::trackColourId), palette::orange.withAlpha((juce::uint8) 0x59));
    EXPECT_EQ(field.slider.findColour(juce::Slider::backgroundColourId), palette::control);

    field.setBounds(0, 0, 140, 20);
    EXPECT_EQ(field.slider.getBounds(), juce::Rectangle<int>(0, 0, 140, 20));
    field.captionWidth = 40;
    field.resized();
    // A changed captionWidth takes effect only at the next resized().
    EXPECT_EQ(field.slider.getBounds(), juce::Rectangle<int>(40, 0, 100, 20));
}

TEST(BarField, DraggingSetsTheValueUnderTheMouseAndDoubleClickResets)
{
    TreeProcessor proc;
    BarField field;
    field.captionWidth = 40;
    field.setBounds(0, 0, 140, 20);
    field.attach(proc.parameters, "level", "Glid");
    EXPECT_EQ(field.caption, "Glid");

    // Positions are the bar's own: three quarters along the 100 units right of the caption.
    drag(field.slider, { 10.0f, 10.0f }, { 75.0f, 10.0f });
    EXPECT_NEAR(proc.get("level"), 0.75f, 0.011f);

    doubleClick(field.slider);
    EXPECT_FLOAT_EQ(proc.get("level"), 0.8f);
}

TEST(ModKnob, AcceptsOnlySourceDragsAndOnlyAsATarget)
{
    TreeProcessor proc;
    // The second argument is the destination index. −1 makes a knob that accepts no drops.
    ModKnob target(proc.parameters, 10);
    ModKnob plain(proc.parameters, -1);

    // Only the lower-case prefix "src:" is accepted; a different case, a leading character or an
    // empty string is refused.
    EXPECT_TRUE(target.isInterestedInDragSource(dragOf("src:0")));
    EXPECT_TRUE(target.isInterestedInDragSource(dragOf("src:17")));
    EXPECT_FALSE(target.isInterestedInDragSource(dragOf("xsrc:3")));
    EXPECT_FALSE(target.isInterestedInDragSource(dragOf("SRC:3")));
    EXPECT_FALSE(target.isInterestedInDragSource(dragOf("")));
    EXPECT_FALSE(plain.isInterestedInDragSource(dragOf("src:3")));

    target.setBounds(0, 0, 70, 90);
    // The slider is inset 4 on the left, top and right, and leaves 30 below.
    EXPECT_EQ(target.slider.getBounds(), juce::Rectangle<int>(4, 4, 62, 56));
}

TEST(ModKnob, DropClearsTheHighlightAndAddsTheRoute)
{
    VelmoranProcessor proc;
    // Routes are cleared first, so slot 1 is the one the drop fills.
    clearRoutes(proc);
    ModKnob knob(proc, 13);

    knob.itemDragEnter(dragOf("src:14"));
    EXPECT_TRUE(knob.dragHover);
    knob.itemDragExit(dragOf("src:14"));
    EXPECT_FALSE(knob.dragHover);

    knob.itemDragEnter(dragOf("src:14"));
    // The drop stores the source as 14 + 1 = 15 in the first route slot, with the knob's
    // destination and an amount of 0.5.
    knob.itemDropped(dragOf("src:14"));
    EXPECT_FALSE(knob.dragHover);
    EXPECT_EQ(proc.getParameterRaw("m1Src"), 15.0f);
    EXPECT_EQ(proc.getParameterRaw("m1Dst"), 13.0f);
    EXPECT_EQ(proc.getParameterRaw("m1Amt"), 0.5f);

    int calls = 0;
    // With a handler set, the drop calls it once with the dragged index and this knob's
    // destination and writes no route itself.
    knob.onSourceDropped = [&](int source, int destination) {
        ++calls;
        EXPECT_EQ(source, 7);
        EXPECT_EQ(destination, 13);
    };
    knob.itemDropped(dragOf("src:7"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(proc.getParameterRaw("m2Src"), 0.0f) << "an owner's handler replaces the default";
}

TEST(ModRings, OneRingPerRouteOnTheKnobsDestination)
{
    TreeProcessor proc;
    const auto route = [&](int n, int source, int destination, float amount) {
        const juce::String slot = "m" + juce::String(n);
        proc.set(slot + "Src", (float) source);
        proc.set(slot + "Dst", (float) destination);
        proc.set(slot + "Amt", amount);
    };
    const auto angle = [](float q) { return 1.25f * pi + 1.5f * pi * q; };

    // Only slots 3 to 6 make rings for destination 4.
    route(1, 0, 4, 0.8f);  // no source: no ring
    route(2, 3, 5, 0.8f);  // another destination
    route(3, 3, 4, 0.4f);
    route(4, 11, 4, -0.5f);
    route(5, 16, 4, 0.0f);
    route(6, 15, 4, 1.0f);

    const RouteParameters routes(proc.parameters);
    // With a size of 40, the first ring's radius is 18.5 and each next is 2.5 smaller. The fourth
    // reuses the third's radius.
    const auto ringsFor = [&routes](int destination, float position) {
        ModRings rings;
        modRingsFor(routes, destination, position, 40.0f, rings);
        return rings;
    };
    EXPECT_TRUE(ringsFor(-1, 0.5f).empty());

    const auto rings = ringsFor(4, 0.5f);
    ASSERT_EQ(rings.size(), 4u);
    EXPECT_EQ(rings[0].sourceChoice, 3);
    EXPECT_FLOAT_EQ(rings[0].radius, 18.5f);
    EXPECT_FLOAT_EQ(rings[1].radius, 16.0f);
    EXPECT_FLOAT_EQ(rings[2].radius, 13.5f);
    EXPECT_FLOAT_EQ(rings[3].radius, 13.5f) << "the fourth ring shares the third";

    // The arc covers half the amount from the knob's position: +0.4 at 0.5 runs to 0.7, and −0.5
    // runs back to 0.25. +1.0 puts the tip at 1.0.
    EXPECT_FLOAT_EQ(rings[0].fromAngle, angle(0.5f));
    EXPECT_FLOAT_EQ(rings[0].toAngle, angle(0.7f));
    EXPECT_FLOAT_EQ(rings[1].fromAngle, angle(0.25f)) << "a negative amount runs back from the knob";
    EXPECT_FLOAT_EQ(rings[1].toAngle, angle(0.5f));
    EXPECT_FLOAT_EQ(rings[1].tipAngle, angle(0.25f));
    EXPECT_FLOAT_EQ(rings[2].fromAngle, rings[2].toAngle) << "amount 0: only the dot, at the knob";
    EXPECT_FLOAT_EQ(rings[2].tipAngle, angle(0.5f));
    EXPECT_FLOAT_EQ(rings[3].tipAngle, angle(1.0f));

    // At its maximum with a positive amount the tip is clamped and the arc is empty.
    const auto atMax = ringsFor(4, 1.0f);
    EXPECT_FLOAT_EQ(atMax[0].fromAngle, atMax[0].toAngle);
    EXPECT_FLOAT_EQ(atMax[0].tipAngle, angle(1.0f));
}

TEST(ModKnob, PaintsItsRoutesInTheSourceColour)
{
    TreeProcessor proc;
    VelLnF lnf;
    juce::Component parent;
    // The knob inherits the look and feel from its parent.
    parent.setLookAndFeel(&lnf);
    ModKnob knob(proc.parameters, 9);
    parent.addAndMakeVisible(knob);
    parent.setBounds(0, 0, 70, 90);
    knob.setBounds(0, 0, 70, 90);

    // Pixels within a distance of 10 of the palette yellow are counted.
    const auto yellowPixels = [&] { return pixelsNear(renderComponent(knob), palette::yellow, {}, 10); };
    EXPECT_EQ(yellowPixels(), 0);

    knob.slider.setValue(5.0); // the middle of the unattached slider's 0-10
    proc.set("m7Src", 17.0f); // rhythm lane 2
    proc.set("m7Dst", 9.0f);
    proc.set("m7Amt", -0.8f);
    // A route ending on this knob's destination paints its ring in the source's colour, even with
    // a negative amount.
    EXPECT_GT(yellowPixels(), 30);

    // Moving the route to destination 8 removes the ring at the next render.
    proc.set("m7Dst", 8.0f);
    EXPECT_EQ(yellowPixels(), 0);
    // The look and feel is detached before the test ends, so the parent no longer points to it.
    parent.setLookAndFeel(nullptr);
}
