/*
 * Defines the editor's look. VelLnF sets the palette as default colours for JUCE widgets and draws
 * buttons, combo boxes and rotary sliders in the editor's style. Free helpers give each modulation
 * source its group colour, stroke paths into a reused outline and paint a view's framed
 * background. Its fonts come from editorFont.
 */
#include "VelmoranLookAndFeel.h"

#include "Choices.h"
#include "Fonts.h"

juce::Colour sourceGroupColour(int sourceChoice)
{
    const int source = sourceChoice - 1;  // choice 0 is "no source"
    // The checks run in order, so each colour covers the sources from the previous bound up to the
    // next, and anything past random is yellow.
    if (source < modSource::lfo1)
        return palette::dimText;
    if (source < modSource::ampEnvelope)
        return palette::orange;
    if (source < modSource::velocity)
        return palette::cyan;
    if (source < modSource::macro1)
        return palette::stone;
    if (source < modSource::random)
        return palette::macro;
    if (source == modSource::random)
        return palette::violet;
    return palette::yellow;
}

VelLnF::VelLnF()
{
    // These become the defaults for components using this look and feel. A colour set on a
    // component itself overrides them, such as the knob fills set by Panel::addKnobs.
    setColour(juce::ResizableWindow::backgroundColourId, palette::background);
    setColour(juce::TextButton::buttonColourId, palette::control);
    setColour(juce::TextButton::buttonOnColourId, palette::orange);
    setColour(juce::TextButton::textColourOffId, palette::text);
    setColour(juce::TextButton::textColourOnId, palette::background);
    setColour(juce::ComboBox::backgroundColourId, palette::control);
    setColour(juce::ComboBox::textColourId, palette::text);
    setColour(juce::ComboBox::outlineColourId, palette::border);
    setColour(juce::ComboBox::arrowColourId, palette::orange);
    setColour(juce::PopupMenu::backgroundColourId, palette::panel);
    setColour(juce::PopupMenu::textColourId, palette::text);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, palette::orange);
    setColour(juce::PopupMenu::highlightedTextColourId, palette::background);
    setColour(juce::PopupMenu::headerTextColourId, palette::dimText);
    setColour(juce::Slider::rotarySliderFillColourId, palette::orange);
    setColour(juce::Slider::textBoxTextColourId, palette::text);
    setColour(juce::Slider::textBoxBackgroundColourId, palette::control);
    setColour(juce::Slider::textBoxOutlineColourId, palette::border);
    setColour(juce::Label::textColourId, palette::text);
    setColour(juce::ListBox::backgroundColourId, palette::panel);
    setColour(juce::ScrollBar::thumbColourId, palette::border);
    setColour(juce::ToggleButton::textColourId, palette::text);
    setColour(juce::ToggleButton::tickColourId, palette::orange);
}

void VelLnF::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                  bool highlighted, bool down)
{
    const juce::Rectangle<float> area(0.5f, 0.5f, (float) juce::jmax(button.getWidth() - 1, 0),
                                      (float) juce::jmax(button.getHeight() - 1, 0));
    const bool on = button.getToggleState();

    // A toggled-on button uses buttonOnColourId instead of the colour it was given. Pressing
    // brightens the fill by 0.15 and hovering by 0.06.
    auto fill = on ? button.findColour(juce::TextButton::buttonOnColourId) : backgroundColour;
    if (down)
        fill = fill.brighter(0.15f);
    else if (highlighted)
        fill = fill.brighter(0.06f);

    g.setColour(fill);
    g.fillRoundedRectangle(area, 4.0f);

    // An on button's outline matches its fill, so it shows no edge; otherwise the edge turns
    // orange on hover.
    g.setColour(on ? fill : highlighted ? palette::orange.withAlpha((juce::uint8) 0x99) : palette::border);
    g.drawRoundedRectangle(area, 4.0f, 1.0f);
}

juce::Font VelLnF::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    // The font is half the button height, capped at 13: 20 px gives 10 and 30 px gives 13.
    return editorFont(juce::jmin((float) buttonHeight * 0.5f, 13.0f), true);
}

void VelLnF::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const juce::Rectangle<float> area(0.5f, 0.5f, (float) juce::jmax(width - 1, 0), (float) juce::jmax(height - 1, 0));
    g.setColour(palette::control);
    g.fillRoundedRectangle(area, 4.0f);

    g.setColour(box.hasKeyboardFocus(true) ? palette::orange : palette::border);
    g.drawRoundedRectangle(area, 4.0f, 1.0f);

    const float w = (float) width;
    const float midY = (float) height / 2.0f;
    juce::Path arrow;
    // A downward triangle 8 px wide and 5 px tall, centred 14 px from the right edge.
    arrow.addTriangle(w - 18.0f, midY - 2.0f, w - 10.0f, midY - 2.0f, w - 14.0f, midY + 3.0f);
    g.setColour(palette::orange);
    g.fillPath(arrow);
}

juce::Font VelLnF::getComboBoxFont(juce::ComboBox&)
{
    return editorFont(13.0f, true);
}

void VelLnF::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // The label keeps a 6 px left margin and stops 18 px before the right edge, where the arrow
    // starts.
    label.setBounds(6, 1, box.getWidth() - 24, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

juce::Font VelLnF::getPopupMenuFont()
{
    return editorFont(14.0f, false);
}

void VelLnF::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float position,
                              float startAngle, float endAngle, juce::Slider& slider)
{
    const float bw = (float) juce::jmax(width - 4, 0);
    const float bh = (float) juce::jmax(height - 4, 0);
    const float size = juce::jmin(bw, bh);
    // The knob is the largest square inside a 2 px inset, centred in the slider's bounds.
    const float left = (float) x + 2.0f + (bw - size) / 2.0f;
    const float top = (float) y + 2.0f + (bh - size) / 2.0f;

    // For size 60, lineWidth is 5.4 and radius is 27.3, so cx is left + 30 and the outer edge of
    // the stroke touches the square. Small knobs keep a 2.5 px line.
    const float lineWidth = juce::jmax(0.09f * size, 2.5f);
    const float radius = juce::jmax(size - lineWidth, 0.0f) / 2.0f;
    const float cx = left + lineWidth / 2.0f + radius;
    const float cy = top + lineWidth / 2.0f + radius;
    const float valueAngle = startAngle + position * (endAngle - startAngle);
    const juce::PathStrokeType stroke(lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    juce::Path track;
    track.addCentredArc(cx, cy, radius, radius, 0.0f, startAngle, endAngle, true);
    g.setColour(palette::frame);
    g.strokePath(track, stroke);

    // Bipolar ranges grow from the top centre.
    const bool bipolar = slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0;
    // The midpoint of Knob's sweep is 2π. min and max order the arc's ends when the value lies
    // below the origin.
    const float origin = bipolar ? (startAngle + endAngle) / 2.0f : startAngle;
    juce::Path valueArc;
    valueArc.addCentredArc(cx, cy, radius, radius, 0.0f, juce::jmin(origin, valueAngle), juce::jmax(origin, valueAngle),
                           true);
    g.setColour(slider.isEnabled() ? slider.findColour(juce::Slider::rotarySliderFillColourId) : palette::dimText);
    g.strokePath(valueArc, stroke);

    // The body is centred in the same square, its edge 1.7 line widths inside. For size 60 that is
    // a 41.64 px disc inset by 9.18.
    const float inset = 1.7f * lineWidth;
    const float diameter = juce::jmax(size - 3.4f * lineWidth, 0.0f);
    const juce::Rectangle<float> body(left + inset, top + inset, diameter, diameter);
    g.setColour(palette::control);
    g.fillEllipse(body);
    g.setColour(palette::border);
    g.drawEllipse(body, 1.0f);

    juce::Path pointer;
    // The pointer is built as a 3 px wide bar pointing up from the origin, starting 3 px inside
    // the body's top edge and 32% of the diameter long. It is then rotated to valueAngle and moved
    // to the body's centre.
    pointer.addRoundedRectangle(-1.5f, 3.0f - diameter / 2.0f, 3.0f, 0.32f * diameter, 1.5f);
    pointer.applyTransform(juce::AffineTransform::rotation(valueAngle).translated(body.getCentreX(), body.getCentreY()));
    g.setColour(palette::pointer);
    g.fillPath(pointer);
}

void strokeReusing(juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type, juce::Path& outline)
{
    // Stroking into the caller's outline lets repeated paints reuse its storage. The physical
    // pixel scale sets how finely curves are flattened for the screen's density.
    type.createStrokedPath(outline, path, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    g.fillPath(outline);
}

void drawViewBackground(juce::Graphics& g, float width, float height)
{
    g.setColour(palette::background);
    // The fill uses the same 4 px corner radius as the outline, which is inset by half a pixel.
    g.fillRoundedRectangle(0.0f, 0.0f, width, height, 4.0f);
    g.setColour(palette::frame);
    g.drawRoundedRectangle(0.5f, 0.5f, juce::jmax(0.0f, width - 1.0f), juce::jmax(0.0f, height - 1.0f), 4.0f, 1.0f);
}
