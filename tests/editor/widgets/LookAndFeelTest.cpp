/*
 * Checks, by rendering, that the editor look-and-feel draws rotary knob arcs, text-button
 * backgrounds, colours and fonts as expected. Knob tests build a RotaryFixture, set a value,
 * render the slider and count near-orange pixels in the whole image or in one half. The button
 * test calls drawButtonBackground directly into an image and reads single pixels. Every
 * look-and-feel pointer a test sets is reset to nullptr before that look-and-feel goes out of
 * scope.
 */
#include "EditorTestSupport.h"
#include "VelmoranLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// A rotary slider of the editor's style inside a parent that carries the look-and-feel.
struct RotaryFixture
{
    // The slider sits inside parent, so it reaches the look-and-feel through parent. Disabling
    // parent also disables the slider.
    RotaryFixture(double minimum, double maximum)
    {
        parent.setLookAndFeel(&lnf);
        parent.setBounds(0, 0, 60, 60);
        slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        // In JUCE, angles run clockwise from 12 o'clock. The sweep goes from 1.25π (lower left) to
        // 2.75π (lower right), which is 1.5π in total. Its midpoint, 2π, points straight up, so
        // the middle of any range sits at top centre.
        slider.setRotaryParameters(1.25f * pi, 2.75f * pi, true);
        slider.setRange(minimum, maximum);
        slider.setBounds(0, 0, 60, 60);
        parent.addAndMakeVisible(slider);
    }
    // Runs before the members are destroyed, so parent never holds a pointer to a look-and-feel
    // that is already gone.
    ~RotaryFixture() { parent.setLookAndFeel(nullptr); }

    // Renders the slider on its own and counts pixels within tolerance 8 of palette::orange inside
    // area.
    int orangePixels(juce::Rectangle<int> area = {}) { return pixelsNear(renderComponent(slider), palette::orange, area, 8); }

    VelLnF lnf;
    juce::Component parent;
    juce::Slider slider;
};

// Column 30, the vertical centre line where an arc starting at the top begins, is left out of both
// halves.
const juce::Rectangle<int> leftHalf(0, 0, 30, 60), rightHalf(31, 0, 29, 60);
} // namespace

// For -1..1 the arc starts at the top. At -1 it runs counter-clockwise into the left half only. At
// 0.6 it runs clockwise into the right half only.
TEST(RotaryKnob, BipolarRangesGrowFromTheTopCentre)
{
    RotaryFixture knob(-1.0, 1.0);
    knob.slider.setValue(0.0);
    EXPECT_EQ(knob.orangePixels(), 0) << "the middle value has no arc";

    knob.slider.setValue(-1.0);
    EXPECT_GT(knob.orangePixels(leftHalf), 40);
    EXPECT_EQ(knob.orangePixels(rightHalf), 0);

    knob.slider.setValue(0.6);
    EXPECT_EQ(knob.orangePixels(leftHalf), 0);
    EXPECT_GT(knob.orangePixels(rightHalf), 20);
}

// Both ranges grow from the sweep start at the lower left, including -1..0, where the value 0 is
// the far end. At the minimum, fewer than 6 orange pixels are allowed. At the midpoint the arc
// reaches top centre and stays in the left half.
TEST(RotaryKnob, UnipolarRangesGrowFromTheStart)
{
    for (const auto& range : { std::pair<double, double>(0.0, 1.0), std::pair<double, double>(-1.0, 0.0) })
    {
        RotaryFixture knob(range.first, range.second);
        knob.slider.setValue(range.first);
        EXPECT_LT(knob.orangePixels(), 6);
        knob.slider.setValue((range.first + range.second) / 2.0);
        EXPECT_GT(knob.orangePixels(leftHalf), 40);
        EXPECT_EQ(knob.orangePixels(rightHalf), 0);
    }
}

TEST(RotaryKnob, DisabledKnobOrOneInADisabledParentDrawsItsArcDim)
{
    // The full value 1.0 gives the largest arc, so its pixel count is the baseline for the dim
    // checks.
    RotaryFixture knob(0.0, 1.0);
    knob.slider.setValue(1.0);
    const int enabledOrange = knob.orangePixels();
    ASSERT_GT(enabledOrange, 100);

    // The slider is not disabled itself; JUCE's isEnabled also reports false when a parent is
    // disabled.
    knob.parent.setEnabled(false);
    EXPECT_EQ(knob.orangePixels(), 0);
    // The dim arc must cover more than half as many pixels as the enabled arc did.
    EXPECT_GT(pixelsNear(renderComponent(knob.slider), palette::dimText, {}, 8), enabledOrange / 2);
    EXPECT_GT(pixelsNear(renderComponent(knob.slider), palette::pointer, {}, 8), 3) << "pointer keeps its colour";

    knob.parent.setEnabled(true);
    // With parent enabled again, the slider's own rotarySliderFillColourId takes the place of
    // orange.
    knob.slider.setColour(juce::Slider::rotarySliderFillColourId, palette::macro);
    EXPECT_EQ(knob.orangePixels(), 0);
    EXPECT_GT(pixelsNear(renderComponent(knob.slider), palette::macro, {}, 8), 100) << "the slider's own colour wins";
}

TEST(TextButtonBackground, ToggledOnIsOrangeAndHoverOutlineOnlyWhenOff)
{
    VelLnF lnf;
    juce::TextButton button;
    button.setLookAndFeel(&lnf);
    button.setBounds(0, 0, 60, 24);
    juce::Image image(juce::Image::ARGB, 60, 24, true);

    // Clears the image to the background colour, draws only the button background with the given
    // hover and down flags, and returns the centre pixel at (30, 12).
    const auto draw = [&](bool highlighted, bool down) {
        image.clear(image.getBounds(), palette::background);
        juce::Graphics g(image);
        lnf.drawButtonBackground(g, button, button.findColour(juce::TextButton::buttonColourId), highlighted, down);
        return image.getPixelAt(30, 12);
    };

    EXPECT_EQ(draw(false, false).getARGB(), palette::control.getARGB());
    EXPECT_EQ(draw(false, true).getARGB(), palette::control.brighter(0.15f).getARGB());
    // This is the colour a 0x99-alpha orange line gives over the background. The image still holds
    // the last draw (down, not hovered), so its top row shows no outline.
    const auto hoverOutline = palette::background.overlaidWith(palette::orange.withAlpha((juce::uint8) 0x99));
    EXPECT_EQ(pixelsNear(image, hoverOutline, { 0, 0, 60, 1 }), 0);
    draw(true, false);
    EXPECT_GT(pixelsNear(image, hoverOutline, { 0, 0, 60, 1 }), 40) << "translucent orange outline while hovered";

    // Once toggled on, the fill is orange. Hover brightens it by 0.06 and down by 0.15, and the
    // down brightness also applies when both flags are set.
    button.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(draw(false, false).getARGB(), palette::orange.getARGB());
    EXPECT_EQ(draw(true, false).getARGB(), palette::orange.brighter(0.06f).getARGB());
    EXPECT_EQ(draw(true, true).getARGB(), palette::orange.brighter(0.15f).getARGB());
    button.setLookAndFeel(nullptr);
}

TEST(VelLnF, SetsThePaletteOnJucesControlsAndItsFonts)
{
    VelLnF lnf;
    EXPECT_EQ(lnf.findColour(juce::ResizableWindow::backgroundColourId), palette::background);
    EXPECT_EQ(lnf.findColour(juce::TextButton::textColourOnId), palette::background);
    EXPECT_EQ(lnf.findColour(juce::PopupMenu::highlightedBackgroundColourId), palette::orange);
    EXPECT_EQ(lnf.findColour(juce::ToggleButton::tickColourId), palette::orange);

    juce::TextButton button;
    // A button height of 20 gives a font height of 10, and 40 gives 13.
    EXPECT_FLOAT_EQ(lnf.getTextButtonFont(button, 20).getHeight(), 10.0f);
    EXPECT_FLOAT_EQ(lnf.getTextButtonFont(button, 40).getHeight(), 13.0f);
    EXPECT_TRUE(lnf.getTextButtonFont(button, 40).isBold());
    EXPECT_FALSE(lnf.getPopupMenuFont().isBold());

    juce::ComboBox box;
    box.setLookAndFeel(&lnf);
    box.setBounds(0, 0, 110, 28);
    juce::Label label;
    lnf.positionComboBoxText(box, label);
    // For a 110 x 28 box, the label starts 6 px in, is 1 px inset vertically, and leaves 18 px
    // free to its right (6 + 86 = 92).
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(6, 1, 86, 26));
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 13.0f);
    box.setLookAndFeel(nullptr);
}
