/*
 * Turns each row of the parameter table into a JUCE host parameter and appends it to a layout in
 * table order, so the host's list follows the table. A row's kind picks a bool, choice or float
 * parameter. Float ranges are either linear with the row's step or skewed around a centre. Every
 * parameter gets ID version hint 1, and float ones take their texts from formatParameterValue and
 * parseParameterText.
 */
#include "ParameterLayout.h"
#include "ChoiceLists.h"

namespace
{
void addRow(ParameterLayout& layout, const ParameterRow& row)
{
    // Names are kept as UTF-8 bytes, which fromUTF8 decodes.
    const auto name = juce::String::fromUTF8(row.name.c_str());
    switch (row.kind)
    {
        case ParameterKind::toggle:
            // The default is compared with 0.5, so a stored default of 1 starts the toggle on.
            addBoolParameter(layout, row.id, name, row.parameterDefault > 0.5f);
            break;
        case ParameterKind::choice:
            // The cast truncates the default to an index into the row's choice list.
            addChoiceParameter(layout, row.id, name, choiceListNames(row.choices), static_cast<int>(row.parameterDefault));
            break;
        case ParameterKind::number:
            addFloatParameter(layout, row.id, name,
                              row.skewCentre > 0.0f ? makeSkewedRange(row.start, row.end, row.skewCentre)
                                                    : juce::NormalisableRange<float>(row.start, row.end, row.step, 1.0f, false),
                              row.parameterDefault, row.unit);
            break;
    }
}
}

void addBoolParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
{
    layout.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID{ id, 1 }, name, defaultValue));
}

void addChoiceParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name,
                        const juce::StringArray& choices, int defaultIndex)
{
    layout.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID{ id, 1 }, name, choices, defaultIndex));
}

void addFloatParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name,
                       juce::NormalisableRange<float> range, float defaultValue, ValueUnit unit)
{
    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withStringFromValueFunction([unit](float value, int) {
                                    return formatParameterValue(value, unit);
                                })
                                .withValueFromStringFunction([](const juce::String& text) {
                                    return parseParameterText(text);
                                });
    layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{ id, 1 }, name, range, defaultValue,
                                                           attributes));
}

juce::NormalisableRange<float> makeSkewedRange(float start, float end, float centre)
{
    juce::NormalisableRange<float> range(start, end, 0.0f, 1.0f, false);
    // JUCE sets skew = log(0.5) / log((centre - start) / (end - start)); for 20 to 20000 with
    // centre 1000, that is about 0.23.
    range.setSkewForCentre(centre);
    return range;
}

ParameterLayout createParameterLayout()
{
    ParameterLayout layout;
    // Table order is the host's parameter order, so reordering rows reorders what the host sees.
    for (const auto& row : parameterTable())
        addRow(layout, row);
    return layout;
}
