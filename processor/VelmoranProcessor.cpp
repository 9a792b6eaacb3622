#include "VelmoranProcessor.h"
#include "ParameterBridge.h"
#include "ParameterLayout.h"
#include "VelmoranEditor.h"
#include "WavetableBank.h"

#include <cmath>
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
    if (auto* bpm = parameters.getParameter("bpm"))
    {
        bpmParameter = parameters.getRawParameterValue("bpm");
        bpmStart = bpm->getNormalisableRange().start;
        bpmEnd = bpm->getNormalisableRange().end;
        bpmDefault = bpm->convertFrom0to1(bpm->getDefaultValue());
    }

    wavetables = sharedWavetableBank();

    editPatch.routes.reserve(reservedRoutes);
    pendingPatch.routes.reserve(reservedRoutes);
    audioPatch.routes.reserve(reservedRoutes);

    loadPreset(0);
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
    return new VelmoranEditor(*this);
}

float VelmoranProcessor::getParameterRaw(const juce::String& id) const
{
    auto* parameter = parameters.getParameter(id);
    if (parameter == nullptr)
        return 0.0f;

    // A host may hand over NaN, which JUCE's clamping lets through.
    const float value = parameters.getRawParameterValue(id)->load();
    if (std::isnan(value))
        return parameter->convertFrom0to1(parameter->getDefaultValue());
    const auto& range = parameter->getNormalisableRange();
    return juce::jlimit(range.start, range.end, value);
}

void VelmoranProcessor::setParameterValue(const juce::String& id, float value, HostGesture gesture)
{
    const juce::ScopedLock change(changeLock);
    setPlainValue(parameters, id, value, gesture);
}

double VelmoranProcessor::internalTempo() const
{
    if (bpmParameter == nullptr)
        return 0.0;
    const float value = bpmParameter->load();
    return static_cast<double>(std::isnan(value) ? bpmDefault : juce::jlimit(bpmStart, bpmEnd, value));
}

void VelmoranProcessor::timerCallback()
{
    // Hosts may restore a state from a thread of their own while the timer runs here.
    const juce::ScopedLock lock(stateLock);
    if (!valuesUnderWay.empty())
        return;  // the change under way hands its sound over once it is written
    readPatchFromParameters(editPatch, [this](const juce::String& id) { return getParameterRaw(id); });
    handOverPatch();
    syncStateName();
}

void VelmoranProcessor::handOverPatch()
{
    const juce::SpinLock::ScopedLockType lock(patchLock);
    pendingPatch.routes.clear();
    pendingPatch = editPatch;
    patchReady = true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmoranProcessor();
}
