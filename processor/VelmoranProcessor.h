#pragma once

#include "Patch.h"
#include "SynthEngine.h"
#include "Wavetable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <deque>
#include <memory>

class VelmoranProcessor : public juce::AudioProcessor, public juce::Timer
{
public:
    VelmoranProcessor();
    ~VelmoranProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void timerCallback() override;

    // Plain value of a parameter, clamped to its range (NaN gives the default); 0 for an unknown ID.
    float getParameterRaw(const juce::String& id) const;
    // Snaps the plain value into the parameter's range and sets it, notifying the host.
    // Message thread only; an unknown ID or a NaN value is ignored.
    void setParameterValue(const juce::String& id, float value);

    // Makes factory sound `index` (clamped to the bank) the current sound; message thread.
    void loadPreset(int index);
    // Keeps a snapshot of the parameters (at most 30) so the change that follows can be undone.
    void pushUndoState();
    // Applies the newest snapshot (every parameter but "bpm"), with the name and index it had.
    void undo();

    juce::AudioProcessorValueTreeState parameters;
    juce::String presetName;
    int presetIndex = 0;
    std::atomic<int> presetLoadCount { 0 };
    std::atomic<bool> internalClockRunning { false };
    std::atomic<bool> hostPlaying { false };
    std::atomic<double> ppqPosition { 0.0 };
    float uiScale = 0.0f;
    std::shared_ptr<const WavetableBank> wavetables;  // shared by every instance in the process
    SynthEngine engine;
    Patch editPatch;
    Patch pendingPatch;
    Patch audioPatch;
    juce::SpinLock patchLock;
    std::atomic<bool> patchReady { false };
    double currentSampleRate = 48000.0;
    double internalPpq = 0.0;
    float modWheel = 0.0f;
    std::deque<juce::ValueTree> undoHistory;

private:
    // Copies editPatch into pendingPatch under patchLock and flags it for the audio thread.
    void handOverPatch();
    void renderPiece(float* left, float* right, int from, int to, double start, double bpm);
    // "bpm" for the audio thread, clamped to its range; a NaN from the host reads as the default.
    double internalTempo() const;

    juce::CriticalSection editPatchLock;  // message-side only: the audio thread never takes it
    std::atomic<float>* bpmParameter = nullptr;
    float bpmStart = 0.0f;
    float bpmEnd = 0.0f;
    float bpmDefault = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelmoranProcessor)
};
