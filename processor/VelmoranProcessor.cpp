#include "VelmoranProcessor.h"
#include "ParameterBridge.h"
#include "ParameterLayout.h"
#include "SharedTimerPhase.h"
#include "VelmoranEditor.h"
#include "WavetableBank.h"

#include <limits>

namespace
{
constexpr int timerIntervalMs = 16;
}

VelmoranProcessor::VelmoranProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr, "VELMORAN", createParameterLayout())
{
    wavetables = sharedWavetableBank();

    loadPreset(0);
    undoHistory.clear();
    timerCallback();
    startTimer(timerIntervalMs);
    SharedTimerPhase::join(*this);
}

VelmoranProcessor::~VelmoranProcessor()
{
    SharedTimerPhase::leave(*this);
    stopTimer();
}

const juce::String VelmoranProcessor::getName() const { return "VELMORAN"; }
void VelmoranProcessor::releaseResources() {}
double VelmoranProcessor::getTailLengthSeconds() const { return std::numeric_limits<double>::infinity(); }
bool VelmoranProcessor::acceptsMidi() const { return true; }
bool VelmoranProcessor::producesMidi() const { return false; }
bool VelmoranProcessor::hasEditor() const { return true; }
int VelmoranProcessor::getNumPrograms() { return 1; }
int VelmoranProcessor::getCurrentProgram() { return 0; }
void VelmoranProcessor::setCurrentProgram(int) {}
// Hosts list the single program as a factory preset; an empty name shows as a blank entry.
const juce::String VelmoranProcessor::getProgramName(int) { return "VELMORAN"; }
void VelmoranProcessor::changeProgramName(int, const juce::String&) {}

juce::AudioProcessorEditor* VelmoranProcessor::createEditor()
{
    return new VelmoranEditor(*this);
}

float VelmoranProcessor::getParameterRaw(const juce::String& id) const
{
    return PlainValueReader(parameters, id).read();
}

void VelmoranProcessor::setParameterValue(const juce::String& id, float value, HostGesture gesture)
{
    const juce::ScopedLock change(changeLock);
    setPlainValue(parameters, id, value, gesture);
}

double VelmoranProcessor::internalTempo() const
{
    return static_cast<double>(bpmValue.read());
}

void VelmoranProcessor::timerCallback()
{
    SharedTimerPhase::ticked(*this);

    // Hosts may restore a state from a thread of their own while the timer runs here.
    const juce::ScopedLock lock(stateLock);
    if (!valuesUnderWay.empty())
        return;  // the change under way hands its sound over once it is written

    if (patchReadAt != patchParameters.changeCount())
        handOverParameters();

    // Only the message thread can bring the name over; elsewhere it waits for a tick here.
    const int loads = presetLoadCount.load();
    if (nameSyncedAt != loads && juce::MessageManager::existsAndIsCurrentThread())
    {
        syncStateName();
        nameSyncedAt = loads;
    }
}

void VelmoranProcessor::handOverParameters()
{
    const juce::ScopedLock lock(stateLock);
    // The count is taken before the values, so a change landing meanwhile is read next time.
    patchReadAt = patchParameters.changeCount();
    patchParameters.readPatch(editPatch);
    handOverPatch();
}

void VelmoranProcessor::handOverPatch()
{
    const juce::SpinLock::ScopedLockType lock(patchLock);
    pendingPatch = editPatch;
    patchReady = true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmoranProcessor();
}
