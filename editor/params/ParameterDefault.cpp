/*
 * Sets a slider's double-click and Alt-click value to its parameter's default.
 */
#include "ParameterDefault.h"

void setDoubleClickToDefault(juce::Slider& slider, juce::AudioProcessorValueTreeState& parameters,
                             const juce::String& parameterId)
{
    if (auto* parameter = parameters.getParameter(parameterId))
    {
        // The default is clamped to 0..1 and then converted, because the slider works in the
        // parameter's plain units.
        const float normalised = juce::jlimit(0.0f, 1.0f, parameter->getDefaultValue());
        slider.setDoubleClickReturnValue(true, parameter->convertFrom0to1(normalised), juce::ModifierKeys::altModifier);
    }
}
