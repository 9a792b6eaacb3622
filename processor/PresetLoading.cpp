#include "VelmoranProcessor.h"

#include "ParameterBridge.h"
#include "ParameterIds.h"
#include "PluginState.h"
#include "PresetBank.h"
#include "PresetPatch.h"

#include <algorithm>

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

    {
        const juce::ScopedLock lock(stateLock);
        pushUndoState();
        beginChange(std::move(values), nameOf(entry), clamped, SoundKind::factory, HostGesture::around, true);
    }
    writeChanges();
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
           && changesUnderWay.empty() && changingValues(parameters, values).empty();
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
                    static_cast<SoundKind>(static_cast<int>(snapshot.getProperty(kindProperty))),
                    HostGesture::around, true);
    }
    writeChanges();
}

void VelmoranProcessor::applyEdit(const ParameterValues& values, const Rename& rename, SoundKind renamedKind)
{
    {
        const juce::ScopedLock lock(stateLock);
        auto changing = changingFromNow(values);
        if (changing.empty())
            return;
        pushUndoState();
        const bool staysRandom = soundKind == SoundKind::random && renamedKind == SoundKind::varied;
        const SoundKind kind = rename && !staysRandom ? renamedKind : soundKind;
        beginChange(std::move(changing), rename ? rename(presetName) : presetName, presetIndex, kind,
                    HostGesture::around, static_cast<bool>(rename));
    }
    writeChanges();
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
    for (const auto& change : changesUnderWay)
        for (const auto& [id, value] : change.values)
        {
            auto entry = state.getChildWithProperty("id", id);
            if (auto* parameter = parameters.getParameter(id); parameter != nullptr && entry.isValid())
                entry.setProperty("value", plainValueAfterWrite(*parameter, value), nullptr);
        }
    return state;
}

ParameterValues VelmoranProcessor::changingFromNow(const ParameterValues& values)
{
    if (changesUnderWay.empty())
        return changingValues(parameters, values);
    // What the parameters will hold depends on writes not made yet: every value is written.
    ParameterValues known;
    for (const auto& [id, value] : values)
        if (parameters.getParameter(id) != nullptr && !std::isnan(value))
            known.emplace_back(id, value);
    return known;
}

void VelmoranProcessor::beginChange(ParameterValues values, const juce::String& name, int index, SoundKind kind,
                                    HostGesture gesture, bool load)
{
    presetIndex = index;
    presetName = name;
    soundKind = kind;
    // Changes that wait behind the one being written are written as one, so that however fast
    // they come the writer's work stays bounded; only the last value of each parameter is heard.
    if (changesUnderWay.size() < 2)
    {
        changesUnderWay.push_back({ std::move(values), gesture, load });
        return;
    }
    auto& waiting = changesUnderWay.back();
    for (auto& [id, value] : values)
    {
        const auto same = std::find_if(waiting.values.begin(), waiting.values.end(),
                                       [&id = id](const auto& entry) { return entry.first == id; });
        if (same != waiting.values.end())
            same->second = value;
        else
            waiting.values.emplace_back(std::move(id), value);
    }
    if (gesture == HostGesture::around)
        waiting.gesture = HostGesture::around;
    waiting.load = waiting.load || load;
}

void VelmoranProcessor::writeChanges()
{
    {
        const juce::ScopedLock lock(stateLock);
        if (writingChanges)
            return;  // the thread writing now writes this change after its own
        writingChanges = true;
    }
    for (;;)
    {
        QueuedChange change;
        {
            const juce::ScopedLock lock(stateLock);
            if (changesUnderWay.empty())
            {
                writingChanges = false;
                return;
            }
            change = changesUnderWay.front();
        }
        // No lock of ours is held while the host hears of the writes: it may take locks of its
        // own and call in from another thread meanwhile.
        ++changeWrites;
        for (const auto& [id, value] : change.values)
            setPlainValue(parameters, id, value, change.gesture);
        ++changeWrites;

        {
            const juce::ScopedLock lock(stateLock);
            changesUnderWay.pop_front();
        }
        if (change.load)
        {
            syncStateName();
            ++presetLoadCount;
        }
    }
}

void VelmoranProcessor::syncStateName()
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        triggerAsyncUpdate();
        return;
    }
    // The host may copy the tree on its own thread at any time (getStateInformation, under this
    // lock), so the name changes in it under the lock too. Only the tree's own listener hears of
    // the change, and it leaves the root alone: the host is not called here.
    const juce::ScopedLock lock(stateLock);
    if (parameters.state.getProperty(nameProperty).toString() != presetName)
        parameters.state.setProperty(nameProperty, presetName, nullptr);
}

void VelmoranProcessor::handleAsyncUpdate()
{
    syncStateName();
}
