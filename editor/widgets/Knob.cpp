/*
 * Lays a rotary slider above a strip textStripHeight pixels tall, which holds the parameter's
 * label and its value text, and repaints on every value change. The value text is cached in
 * valueText and rebuilt only when the slider's value differs from valueTextFor.
 */
#include "Knob.h"

#include "Fonts.h"
#include "ParameterDefault.h"
#include "TextLookup.h"
#include "VelmoranLookAndFeel.h"

Knob::Knob()
{
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // The sweep runs clockwise from 1.25π to 2.75π, which is 270° with the gap at the bottom.
    // ModKnob's ring angles use the same range.
    slider.setRotaryParameters(1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    // The slider's own double-click reset is switched off here; attach then calls
    // setDoubleClickToDefault for the bound parameter.
    slider.setDoubleClickReturnValue(false, 0.0, juce::ModifierKeys::altModifier);
    slider.onValueChange = [this] { repaint(); };
    addAndMakeVisible(slider);
}

Knob::~Knob() = default;

void Knob::attach(juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                  const juce::String& labelText)
{
    // Resetting first frees the old attachment before the new one binds the slider.
    attachment.reset();
    label = labelText;
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(parameters, parameterId, slider);
    setDoubleClickToDefault(slider, parameters, parameterId);
    // NaN never equals any value, so the next paint rebuilds the text with the new parameter's
    // formatting.
    valueTextFor = std::numeric_limits<double>::quiet_NaN(); // another parameter writes its values differently
    repaint();
}

void Knob::attach(juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                   const char* labelText)
{
    attach(parameters, parameterId, juce::String::fromUTF8(labelText));
}

void Knob::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // On a knob 100 px tall, the label takes rows 74 to 86 and the value text 86 to 100. A knob
    // shorter than 26 px squeezes both into its height.
    const int strip = juce::jmin(h, textStripHeight);
    const int labelHeight = juce::jmin(strip, 12);

    g.setColour(palette::dimText);
    g.setFont(editorFont(9.5f, false));
    g.drawText(::translate(label), 0, h - strip, w, labelHeight, juce::Justification::centred, true);

    g.setColour(palette::text);
    g.setFont(editorFont(11.0f, true));
    const double value = slider.getValue();
    if (!(value == valueTextFor))
    {
        valueText = slider.getTextFromValue(value);
        valueTextFor = value;
    }
    g.drawText(valueText, 0, h - strip + labelHeight, w, strip - labelHeight, juce::Justification::centred, true);
}

void Knob::resized()
{
    slider.setBounds(0, 0, getWidth(), juce::jmax(getHeight() - textStripHeight, 0));
}
