/*
 * Shows a LinearBar slider bound to one parameter through a SliderAttachment, with an optional
 * caption painted in a strip captionWidth pixels wide at its left. resized reads captionWidth, so
 * changing it only moves the slider after a new layout.
 */
#include "BarField.h"

#include "Fonts.h"
#include "ParameterDefault.h"
#include "TextLookup.h"
#include "VelmoranLookAndFeel.h"

BarField::BarField()
{
    slider.setSliderStyle(juce::Slider::LinearBar);
    slider.setColour(juce::Slider::trackColourId, palette::orange.withAlpha((juce::uint8) 0x59));
    slider.setColour(juce::Slider::backgroundColourId, palette::control);
    slider.setColour(juce::Slider::textBoxOutlineColourId, palette::border);
    slider.setColour(juce::Slider::textBoxTextColourId, palette::text);
    addAndMakeVisible(slider);
}

BarField::~BarField() = default;

void BarField::attach(juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                      const juce::String& captionText)
{
    // Dropping the old attachment first means it is gone before the new one binds the slider; a
    // plain assignment would build the new one while the old still held it.
    attachment.reset();
    caption = captionText;
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(parameters, parameterId, slider);
    setDoubleClickToDefault(slider, parameters, parameterId);
    repaint();
}

void BarField::attach(juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                       const char* captionText)
{
    attach(parameters, parameterId, juce::String::fromUTF8(captionText));
}

void BarField::paint(juce::Graphics& g)
{
    if (captionWidth <= 0)
        return;

    g.setColour(palette::dimText);
    g.setFont(editorFont(10.5f, false));
    // The caption is right-aligned and ends 4 px before the slider: with captionWidth 60 the text
    // box spans 0 to 56 and the slider starts at 60.
    g.drawText(::translate(caption), 0, 0, juce::jmin(getWidth(), captionWidth - 4), getHeight(),
               juce::Justification::centredRight, true);
}

void BarField::resized()
{
    slider.setBounds(captionWidth, 0, juce::jmax(getWidth() - captionWidth, 0), getHeight());
}
