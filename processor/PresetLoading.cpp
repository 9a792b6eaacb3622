#include "VelmoranProcessor.h"

#include "ParameterBridge.h"
#include "ParameterIds.h"
#include "PluginState.h"
#include "PresetBank.h"
#include "PresetPatch.h"

namespace
{
constexpr size_t maxUndoSnapshots = 30;
const juce::Identifier nameProperty { "name" };
const juce::Identifier indexProperty { "index" };
const juce::Identifier kindProperty { "kind" };

juce::String nameOf(const PresetEntry& entry)
{
    return juce::String::fromUTF8(entry.name != nullptr ? entry.name : "");
}
} // namespace

void VelmoranProcessor::loadPreset(int index)
{
    const auto& bank = presetBank();
    const int clamped = juce::jlimit(0, static_cast<int>(bank.size()) - 1, index);
    const PresetEntry& entry = bank[static_cast<size_t>(clamped)];
    auto values = parameterValuesOf(patchForPreset(entry));

    const juce::ScopedLock change(changeLock);
    {
        const juce::ScopedLock lock(stateLock);
        pushUndoState();
        beginChange(std::move(values), nameOf(entry), clamped, SoundKind::factory);
    }
    sendChange(HostGesture::around, true);
}

bool VelmoranProcessor::holdsPreset(int index)
{
    const auto& bank = presetBank();
    if (!juce::isPositiveAndBelow(index, static_cast<int>(bank.size())))
        return false;
    const PresetEntry& entry = bank[static_cast<size_t>(index)];
    const auto values = parameterValuesOf(patchForPreset(entry));

    const juce::ScopedLock lock(stateLock);
    return soundKind == SoundKind::factory && presetIndex == index && presetName == nameOf(entry)
           && valuesUnderWay.empty() && changingValues(parameters, values).empty();
}

void VelmoranProcessor::pushUndoState()
{
    const juce::ScopedLock lock(stateLock);
    auto snapshot = parameterStateNow();
    // What the header showed when the snapshot was taken, so undo can bring it back.
    snapshot.setProperty(nameProperty, presetName, nullptr);
    snapshot.setProperty(indexProperty, presetIndex.load(), nullptr);
    snapshot.setProperty(kindProperty, static_cast<int>(soundKind), nullptr);
    undoHistory.push_back(std::move(snapshot));
    while (undoHistory.size() > maxUndoSnapshots)
        undoHistory.pop_front();
}

void VelmoranProcessor::undo()
{
    const juce::ScopedLock change(changeLock);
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
            if (id.isEmpty() || id == paramId::bpm || !child.hasProperty("value"))
                continue;
            values.emplace_back(id, static_cast<float>(child.getProperty("value")));
        }
        beginChange(std::move(values), snapshot.getProperty(nameProperty).toString(),
                    static_cast<int>(snapshot.getProperty(indexProperty, presetIndex.load())),
                    static_cast<SoundKind>(static_cast<int>(snapshot.getProperty(kindProperty))));
    }
    sendChange(HostGesture::around, true);
}

void VelmoranProcessor::applyEdit(const ParameterValues& values, const Rename& rename, SoundKind renamedKind)
{
    const juce::ScopedLock change(changeLock);
    {
        const juce::ScopedLock lock(stateLock);
        auto changing = changingValues(parameters, values);
        if (changing.empty())
            return;
        pushUndoState();
        const bool staysRandom = soundKind == SoundKind::random && renamedKind == SoundKind::varied;
        const SoundKind kind = rename && !staysRandom ? renamedKind : soundKind;
        beginChange(std::move(changing), rename ? rename(presetName) : presetName, presetIndex, kind);
    }
    sendChange(HostGesture::around, static_cast<bool>(rename));
}

juce::String VelmoranProcessor::currentPresetName() const
{
    const juce::ScopedLock lock(stateLock);
    return presetName;
}

SoundKind VelmoranProcessor::currentSoundKind() const
{
    const juce::ScopedLock lock(stateLock);
    return soundKind;
}

bool VelmoranProcessor::canUndo() const
{
    const juce::ScopedLock lock(stateLock);
    return !undoHistory.empty();
}

juce::ValueTree VelmoranProcessor::parameterStateNow()
{
    auto state = parameters.copyState();
    for (const auto& [id, value] : valuesUnderWay)
    {
        auto entry = state.getChildWithProperty("id", id);
        if (auto* parameter = parameters.getParameter(id); parameter != nullptr && entry.isValid())
            entry.setProperty("value", plainValueAfterWrite(*parameter, value), nullptr);
    }
    return state;
}

void VelmoranProcessor::beginChange(ParameterValues values, const juce::String& name, int index, SoundKind kind)
{
    valuesUnderWay = std::move(values);
    presetIndex = index;
    presetName = name;
    soundKind = kind;
}

void VelmoranProcessor::sendChange(HostGesture gesture, bool load)
{
    ParameterValues values;
    {
        const juce::ScopedLock lock(stateLock);
        values = valuesUnderWay;
    }
    // No lock of ours is held while the host hears of the writes: it may take locks of its own
    // and ask for the state from another thread meanwhile.
    for (const auto& [id, value] : values)
        setPlainValue(parameters, id, value, gesture);

    const juce::ScopedLock lock(stateLock);
    valuesUnderWay.clear();
    handOverParameters();
    if (load)
    {
        syncStateName();
        ++presetLoadCount;
    }
}

void VelmoranProcessor::syncStateName()
{
    if (juce::MessageManager::existsAndIsCurrentThread()
        && parameters.state.getProperty(nameProperty).toString() != presetName)
        parameters.state.setProperty(nameProperty, presetName, nullptr);
}
