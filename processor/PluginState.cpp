#include "PluginState.h"
#include "PlainValue.h"
#include "PresetBank.h"
#include "VelmoranProcessor.h"

namespace
{
constexpr double smallestUiScale = 0.55;
constexpr double largestUiScale = 1.0;
} // namespace

void restoreParameterValues(juce::AudioProcessorValueTreeState& parameters,
                            const std::map<juce::String, float>& values)
{
    for (const auto& [id, value] : values)
        if (!holdsPlainValue(parameters, id, value))
            setPlainValue(parameters, id, value);
}

float restoredUiScale(double stored)
{
    if (!(stored > 0.0))
        return 0.0f;
    return (float) juce::jlimit(smallestUiScale, largestUiScale, stored);
}

void VelmoranProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    juce::ValueTree state;
    {
        const juce::ScopedLock lock(stateLock);
        state = parameters.copyState();
        state.setProperty("name", presetName, nullptr);
        state.setProperty("index", presetIndex.load(), nullptr);
        state.setProperty("uiScale", (double) uiScale.load(), nullptr);
    }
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

    const juce::ScopedLock lock(stateLock);
    restoreParameterValues(parameters, stored->values);
    if (stored->uiScale)
        uiScale = restoredUiScale(*stored->uiScale);
    finishLoad(stored->name.value_or(presetName),
               stored->index ? juce::jlimit(0, (int) presetBank().size() - 1, *stored->index) : presetIndex.load());
}
