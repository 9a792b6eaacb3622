#include "VelmoranProcessor.h"

#include "ParameterBridge.h"
#include "PresetBank.h"
#include "PresetPatch.h"

namespace
{
constexpr size_t maxUndoSnapshots = 30;
const juce::Identifier nameProperty { "name" };
const juce::Identifier indexProperty { "index" };
}

void VelmoranProcessor::loadPreset(int index)
{
    const auto& bank = presetBank();
    const int clamped = juce::jlimit(0, static_cast<int>(bank.size()) - 1, index);
    const PresetEntry& entry = bank[static_cast<size_t>(clamped)];

    pushUndoState();
    writePatchToParameters(patchForPreset(entry), [this](const juce::String& id, float value) { setParameterValue(id, value); });
    timerCallback();

    presetIndex = clamped;
    presetName = juce::String::fromUTF8(entry.name != nullptr ? entry.name : "");
    parameters.state.setProperty(nameProperty, presetName, nullptr);
    ++presetLoadCount;
}

void VelmoranProcessor::pushUndoState()
{
    auto snapshot = parameters.copyState();
    // What the header showed when the snapshot was taken, so undo can bring it back.
    snapshot.setProperty(nameProperty, presetName, nullptr);
    snapshot.setProperty(indexProperty, presetIndex, nullptr);
    undoHistory.push_back(std::move(snapshot));
    while (undoHistory.size() > maxUndoSnapshots)
        undoHistory.pop_front();
}

void VelmoranProcessor::undo()
{
    if (undoHistory.empty())
        return;

    const juce::ValueTree snapshot = undoHistory.back();
    undoHistory.pop_back();

    for (const auto& child : snapshot)
    {
        const juce::String id = child.getProperty("id").toString();
        if (id.isEmpty() || id == "bpm" || !child.hasProperty("value"))
            continue;
        setParameterValue(id, static_cast<float>(child.getProperty("value")));
    }
    timerCallback();

    presetName = snapshot.getProperty(nameProperty).toString();
    presetIndex = static_cast<int>(snapshot.getProperty(indexProperty, presetIndex));
    parameters.state.setProperty(nameProperty, presetName, nullptr);
    ++presetLoadCount;
}
