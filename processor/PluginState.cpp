/*
 * Moves the processor's sound between live parameters and the block a host saves and restores.
 * Saving reads the parameter tree with queued writes folded in, plus name, index and editor scale,
 * all under stateLock, and stores it as XML. Restoring parses a block, queues only values that
 * would change, and writes them after the lock is released.
 */
#include "PluginState.h"
#include "PlainValue.h"
#include "PresetBank.h"
#include "SoundVariation.h"
#include "VelmoranProcessor.h"

#include <cmath>

namespace
{
constexpr double smallestUiScale = 0.55;
constexpr double largestUiScale = 1.0;
} // namespace

// The unknown-ID and NaN checks are needed because holdsPlainValue returns false for both, which
// would otherwise count them as changing.
ParameterValues changingValues(juce::AudioProcessorValueTreeState& parameters, const ParameterValues& values)
{
    ParameterValues changing;
    for (const auto& [id, value] : values)
        if (parameters.getParameter(id) != nullptr && !std::isnan(value) && !holdsPlainValue(parameters, id, value))
            changing.emplace_back(id, value);
    return changing;
}

// Writes follow the map's ID order, and values a parameter already holds cause no write or host
// notification.
void restoreParameterValues(juce::AudioProcessorValueTreeState& parameters,
                            const std::map<juce::String, float>& values)
{
    for (const auto& [id, value] : changingValues(parameters, { values.begin(), values.end() }))
        setPlainValue(parameters, id, value);
}

SoundKind soundKindOfName(const juce::String& name)
{
    // Tested before the '*' suffix, so a random sound's starred name stays random rather than
    // varied.
    if (isRandomSoundName(name))
        return SoundKind::random;
    return name.endsWithChar('*') ? SoundKind::varied : SoundKind::factory;
}

float restoredUiScale(double stored)
{
    // Written as a negated comparison so NaN also gives 0, since NaN > 0 is false: 0, -1 and NaN
    // all give 0, 2.0 gives 1.0, 0.3 gives 0.55.
    if (!(stored > 0.0))
        return 0.0f;
    return (float) juce::jlimit(smallestUiScale, largestUiScale, stored);
}

void VelmoranProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    juce::ValueTree state;
    {
        // One lock covers parameters, name, index and scale, so the saved block describes a single
        // moment.
        const juce::ScopedLock lock(stateLock);
        state = parameterStateNow();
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

    {
        const juce::ScopedLock lock(stateLock);
        if (stored->uiScale)
            uiScale = restoredUiScale(*stored->uiScale);
        // Missing fields keep the current ones; the index is held to 0 ... 999, and no gesture
        // keeps a restore out of recorded automation.
        beginChange(changingFromNow({ stored->values.begin(), stored->values.end() }),
                    stored->name.value_or(presetName),
                    stored->index ? juce::jlimit(0, (int) presetBank().size() - 1, *stored->index) : presetIndex.load(),
                    stored->name ? soundKindOfName(*stored->name) : soundKind, HostGesture::none, true);
    }
    // Outside the lock, as hosts hear of the writes; if another thread is already writing, it
    // writes this change too.
    writeChanges();
}
