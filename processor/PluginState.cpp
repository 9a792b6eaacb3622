#include "PluginState.h"
#include "PresetBank.h"
#include "VelmoranProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double smallestUiScale = 0.55;
constexpr double largestUiScale = 1.0;

// The plain value a parameter's raw value takes after a write of the normalised value n:
// the value-tree state reads the parameter back through its normalised value.
float plainAfterWrite(const juce::RangedAudioParameter& parameter, float n)
{
    return parameter.convertFrom0to1(parameter.convertTo0to1(parameter.convertFrom0to1(n)));
}

// The normalised value that gives exactly v: skewed ranges do not always map a plain value
// back onto itself, so some neighbours of the direct conversion are tried as well.
float normalisedFor(const juce::RangedAudioParameter& parameter, float v)
{
    const float direct = parameter.convertTo0to1(v);
    float up = direct;
    float down = direct;
    for (int i = 0; i < 16; ++i)
    {
        if (plainAfterWrite(parameter, up) == v)
            return up;
        if (plainAfterWrite(parameter, down) == v)
            return down;
        up = std::min(1.0f, std::nextafter(up, 2.0f));
        down = std::max(0.0f, std::nextafter(down, -1.0f));
    }
    return direct;
}
} // namespace

void restoreParameterValues(juce::AudioProcessorValueTreeState& parameters,
                            const std::map<juce::String, float>& values)
{
    for (const auto& [id, value] : values)
    {
        auto* parameter = parameters.getParameter(id);
        if (parameter == nullptr)
            continue;
        const float v = parameter->getNormalisableRange().snapToLegalValue(value);
        if (parameters.getRawParameterValue(id)->load() == v)
            continue;
        parameter->setValueNotifyingHost(normalisedFor(*parameter, v));
    }
}

float restoredUiScale(double stored)
{
    if (!(stored > 0.0))
        return 0.0f;
    return (float) juce::jlimit(smallestUiScale, largestUiScale, stored);
}

void VelmoranProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty("name", presetName, nullptr);
    state.setProperty("index", presetIndex, nullptr);
    state.setProperty("uiScale", (double) uiScale, nullptr);
    if (const auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

// Takes back a block that getStateInformation wrote. Anything else is refused whole and
// the current sound stays; see parseStateBlock for what counts as a state.
void VelmoranProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto stored = parseStateBlock(data, sizeInBytes);
    if (!stored)
        return;

    restoreParameterValues(parameters, stored->values);
    if (stored->name)
        presetName = *stored->name;
    if (stored->index)
        presetIndex = juce::jlimit(0, (int) presetBank().size() - 1, *stored->index);
    if (stored->uiScale)
        uiScale = restoredUiScale(*stored->uiScale);
    parameters.state.setProperty("name", presetName, nullptr);

    timerCallback();
    ++presetLoadCount;
}
