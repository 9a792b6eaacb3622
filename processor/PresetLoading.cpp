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
    const auto values = parameterValuesOf(patchForPreset(entry));

    const juce::ScopedLock lock(stateLock);
    pushUndoState();
    writeValues(values, HostGesture::around);
    finishLoad(juce::String::fromUTF8(entry.name != nullptr ? entry.name : ""), clamped);
}

void VelmoranProcessor::pushUndoState()
{
    const juce::ScopedLock lock(stateLock);
    auto snapshot = parameters.copyState();
    // What the header showed when the snapshot was taken, so undo can bring it back.
    snapshot.setProperty(nameProperty, presetName, nullptr);
    snapshot.setProperty(indexProperty, presetIndex.load(), nullptr);
    undoHistory.push_back(std::move(snapshot));
    while (undoHistory.size() > maxUndoSnapshots)
        undoHistory.pop_front();
}

void VelmoranProcessor::undo()
{
    const juce::ScopedLock lock(stateLock);
    if (undoHistory.empty())
        return;

    const juce::ValueTree snapshot = undoHistory.back();
    undoHistory.pop_back();

    ParameterValues values;
    for (const auto& child : snapshot)
    {
        const juce::String id = child.getProperty("id").toString();
        if (id.isEmpty() || id == "bpm" || !child.hasProperty("value"))
            continue;
        values.emplace_back(id, static_cast<float>(child.getProperty("value")));
    }
    writeValues(values, HostGesture::around);
    finishLoad(snapshot.getProperty(nameProperty).toString(),
               static_cast<int>(snapshot.getProperty(indexProperty, presetIndex.load())));
}

void VelmoranProcessor::applyEdit(const ParameterValues& values, const Rename& rename)
{
    if (values.empty())
        return;

    const juce::ScopedLock lock(stateLock);
    pushUndoState();
    writeValues(values, HostGesture::around);
    if (rename)
        finishLoad(rename(presetName), presetIndex);
    else
        timerCallback();
}

juce::String VelmoranProcessor::currentPresetName() const
{
    const juce::ScopedLock lock(stateLock);
    return presetName;
}

bool VelmoranProcessor::canUndo() const
{
    const juce::ScopedLock lock(stateLock);
    return !undoHistory.empty();
}

void VelmoranProcessor::writeValues(const ParameterValues& values, HostGesture gesture)
{
    for (const auto& [id, value] : values)
        setPlainValue(parameters, id, value, gesture);
}

void VelmoranProcessor::finishLoad(const juce::String& name, int index)
{
    handOverParameters();
    presetIndex = index;
    presetName = name;
    syncStateName();
    ++presetLoadCount;
}

void VelmoranProcessor::syncStateName()
{
    if (juce::MessageManager::existsAndIsCurrentThread()
        && parameters.state.getProperty(nameProperty).toString() != presetName)
        parameters.state.setProperty(nameProperty, presetName, nullptr);
}
