#include "VelmoranProcessor.h"
#include "ParameterLayout.h"

#include <limits>

namespace
{
constexpr int reservedRoutes = 20;
constexpr int timerIntervalMs = 16;
}

VelmoranProcessor::VelmoranProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr, "VELMORAN", createParameterLayout())
{
    bpmParameter = parameters.getRawParameterValue("bpm");

    editPatch.routes.reserve(reservedRoutes);
    pendingPatch.routes.reserve(reservedRoutes);
    audioPatch.routes.reserve(reservedRoutes);

    undoHistory.clear();
    timerCallback();
    startTimer(timerIntervalMs);
}

VelmoranProcessor::~VelmoranProcessor()
{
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
    return new juce::GenericAudioProcessorEditor(*this);
}

void VelmoranProcessor::timerCallback()
{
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
