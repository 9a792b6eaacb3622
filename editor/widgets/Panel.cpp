/*
 * Provides the shared frame drawing and the base class for section panels. Panel paints its frame
 * through drawPanelFrame, places the section die at the right of the header and hands the rest of
 * the area to the subclass's layout. addKnobs shows each subclass knob and binds it to the
 * processor's parameter tree.
 */
#include "Panel.h"

#include "Fonts.h"
#include "TextLookup.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

void drawPanelFrame(juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title,
                    const juce::String& subtitle)
{
    const int x = bounds.getX();
    const int y = bounds.getY();
    const int w = bounds.getWidth();
    const int h = bounds.getHeight();

    g.setColour(palette::panel);
    g.fillRoundedRectangle(bounds.toFloat(), 6.0f);
    g.setColour(palette::frame);
    // The outline is offset by half a pixel so the 1 px line lands on whole pixels.
    g.drawRoundedRectangle({ (float) x + 0.5f, (float) y + 0.5f, (float) juce::jmax(w - 1, 0), (float) juce::jmax(h - 1, 0) },
                           6.0f, 1.0f);

    // The header is a row up to 16 px tall, inset 12 px at the sides and 8 px from the top. Title
    // and subtitle share it, the title left-aligned and the subtitle right-aligned.
    const juce::Rectangle<int> header(x + 12, y + 8, juce::jmax(w - 24, 0), juce::jmin(juce::jmax(h - 16, 0), 16));
    // A repaint of a view inside the panel leaves the header alone: no fonts or texts then.
    if (title.isEmpty() || !g.clipRegionIntersects(header))
        return;

    g.setColour(palette::text);
    g.setFont(editorFont(13.0f, true));
    g.drawText(::translate(title), header, juce::Justification::centredLeft, true);

    if (subtitle.isNotEmpty())
    {
        g.setColour(palette::dimText);
        g.setFont(editorFont(10.0f, false));
        g.drawText(::translate(subtitle), header, juce::Justification::centredRight, true);
    }
}

Panel::Panel(juce::Component& owner, VelmoranProcessor& proc, const juce::String& titleText, SoundSection soundSection,
             int contentAreaTop)
    : content(&owner),
      processor(proc),
      title(titleText),
      section(soundSection),
      sectionDie(::translate("Slumpa den här delen"), {}),
      contentTop(contentAreaTop)
{
    if (section == noSection)
        return;

    addAndMakeVisible(sectionDie);
    // Each click shows a new face, repaints the whole content component and re-rolls this section
    // with a fresh seed.
    sectionDie.onClick = [this] {
        sectionDie.roll();
        content->repaint();
        rerollSection(processor, section, randomVariationSeed());
    };
}

Panel::~Panel() = default;

void Panel::paint(juce::Graphics& g)
{
    drawPanelFrame(g, getLocalBounds(), title, subtitle);
}

void Panel::resized()
{
    const int w = getWidth();
    if (section != noSection)
        sectionDie.setBounds(w - 34, 7, 22, 22);
    layout({ 12, contentTop, juce::jmax(0, w - 24), juce::jmax(0, getHeight() - contentTop) });
}

void Panel::refresh() {}

void Panel::addKnobs(std::initializer_list<KnobBinding> bindings)
{
    for (const auto& b : bindings)
    {
        addAndMakeVisible(b.knob);
        b.knob.attach(processor.parameterTree(), b.parameterId, b.label);
        // This colour fills the knob's value arc in VelLnF::drawRotarySlider while the slider is
        // enabled.
        b.knob.slider.setColour(juce::Slider::rotarySliderFillColourId, b.colour);
    }
}
