/*
 * Builds the processor, answers the host's fixed questions, and sends single parameter writes into
 * the queued change path that writeChanges drains.
 */
#include "VelmoranProcessor.h"
#include "ParameterBridge.h"
#include "ParameterLayout.h"
#include "VelmoranEditor.h"
#include "WavetableBank.h"

#include <cmath>
#include <limits>

VelmoranProcessor::VelmoranProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr, "VELMORAN", createParameterLayout())
{
    wavetables = sharedWavetableBank();

    // Loading factory sound 0 goes through the normal change path as an undo step, so the history
    // is cleared afterwards and a fresh instance has nothing to undo.
    loadPreset(0);
    undoHistory.clear();
    // The change count is taken before the patch is read, so a change that lands in between leaves
    // a newer count and the audio thread reads it again.
    audioReadAt = patchParameters.changeCount();
    patchParameters.readPatch(audioPatch);
}

VelmoranProcessor::~VelmoranProcessor()
{
    // Drops a posted state-name update while the members it touches still exist, because the
    // AsyncUpdater base is torn down only after them.
    cancelPendingUpdate();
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
    // The ID and NaN checks come before queuing, so a rejected value never reaches the queue; the
    // lock covers only the push, and writeChanges calls the host without it.
    if (parameters.getParameter(id) == nullptr || std::isnan(value))
        return;
    {
        const juce::ScopedLock lock(stateLock);
        changesUnderWay.push_back({ { { id, value } }, gesture, false });
    }
    writeChanges();
}

double VelmoranProcessor::internalTempo() const
{
    return static_cast<double>(bpmValue.read());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmoranProcessor();
}
