#pragma once

#include "ParameterBridge.h"
#include "ParameterIds.h"
#include "PatchParameters.h"
#include "Patch.h"
#include "PlainValue.h"
#include "SoundKind.h"
#include "SynthEngine.h"
#include "Wavetable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class VelmoranProcessor : public juce::AudioProcessor, private juce::AsyncUpdater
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

    // Every function below that is not marked otherwise may be called from any thread but the
    // audio thread, at any time. The changes of the sound they make are written one after
    // another, each whole, and no lock of ours is held while the host hears of the writes.

    // Plain value of a parameter, clamped to its range (NaN gives the default); 0 for an unknown ID.
    // Lock-free, any thread.
    float getParameterRaw(const juce::String& id) const;
    // Sets a parameter to a plain value exactly (see setPlainValue), notifying the host, inside a
    // change gesture of its own when asked, as a change of its own. An unknown ID or a NaN value is
    // ignored.
    void setParameterValue(const juce::String& id, float value, HostGesture gesture = HostGesture::none);

    // Makes factory sound `index` (clamped to the bank) the current sound, as one undo step.
    void loadPreset(int index);
    // Whether the current sound is factory sound `index` as loaded: its kind, name, index and values.
    bool holdsPreset(int index);
    // Keeps a snapshot of the parameters (at most 30) so the change that follows can be undone.
    void pushUndoState();
    // Applies the newest snapshot (every parameter but "bpm"), with the name, index and kind it had.
    void undo();

    // Gives the current sound's name from the current one.
    using Rename = std::function<juce::String(const juce::String& current)>;
    // One sound-changing action of the musician as one undo step: keeps a snapshot, sets each
    // value exactly inside a host change gesture of its own, hands the sound to the audio thread
    // and, given a rename, renames the sound and makes it of `renamedKind`; a variation of a random
    // sound stays random. Values the parameters already hold are not written; when none is left
    // the edit changes nothing and keeps no snapshot.
    void applyEdit(const ParameterValues& values, const Rename& rename = {},
                   SoundKind renamedKind = SoundKind::varied);

    // What the editor reads and sets, in one place. Lock-free and any thread unless marked.
    // The parameters, for attachments and for reading values.
    juce::AudioProcessorValueTreeState& parameterTree() { return parameters; }
    const WavetableBank& wavetableBank() const { return *wavetables; }
    // The loaded sound's name and kind, and whether a snapshot waits to be undone (stateLock).
    juce::String currentPresetName() const;
    SoundKind currentSoundKind() const;
    bool canUndo() const;
    // The bank index of the loaded sound (or of the one a variation came from).
    int currentPresetIndex() const { return presetIndex.load(); }
    // Counts loads, undo steps, renaming edits and restores: the header redraws when it moves.
    int loadCount() const { return presetLoadCount.load(); }
    // The free-running clock that plays the movement while the host stands still.
    bool isClockRunning() const { return internalClockRunning.load(); }
    void setClockRunning(bool running) { internalClockRunning = running; }
    // Whether the host plays, and the position in quarter notes the audio thread last played.
    bool isHostPlaying() const { return hostPlaying.load(); }
    double playPosition() const { return ppqPosition.load(); }
    // The editor's scale as saved with the state; 0 before it was ever set.
    float editorScale() const { return uiScale.load(); }
    void setEditorScale(float scale) { uiScale = scale; }

private:
    // Tests that check the hand-over and the undo steps look inside through this.
    friend struct VelmoranProcessorInternals;

    juce::AudioProcessorValueTreeState parameters;
    juce::String presetName;  // guarded by stateLock; elsewhere read it through currentPresetName
    SoundKind soundKind = SoundKind::factory;  // guarded by stateLock; elsewhere currentSoundKind
    std::atomic<int> presetIndex { 0 };
    std::atomic<int> presetLoadCount { 0 };
    std::atomic<bool> internalClockRunning { false };
    std::atomic<bool> hostPlaying { false };
    std::atomic<double> ppqPosition { 0.0 };
    std::atomic<float> uiScale { 0.0f };
    std::shared_ptr<const WavetableBank> wavetables;  // shared by every instance in the process
    SynthEngine engine;
    Patch audioPatch;  // what the audio thread renders
    Patch readPatch;   // the audio thread's room for reading the parameters
    double currentSampleRate = 48000.0;
    double internalPpq = 0.0;
    std::deque<juce::ValueTree> undoHistory;  // guarded by stateLock; elsewhere ask canUndo

    // One change of the sound: values to write, how the host is told and whether it loads a sound.
    struct QueuedChange
    {
        ParameterValues values;
        HostGesture gesture = HostGesture::none;
        bool load = false;
    };
    // Changes in the order they were made; the front one is being written. Guarded by stateLock.
    std::deque<QueuedChange> changesUnderWay;
    bool writingChanges = false;  // a thread writes the queued changes; guarded by stateLock
    // Odd while a change's values are being written: the audio thread keeps the sound it has.
    std::atomic<unsigned> changeWrites { 0 };
    // The change count audioPatch was read at; the audio thread's own.
    unsigned audioReadAt = 0;

    // Guards presetName, soundKind, undoHistory and the changes under way, so that a host's state
    // calls and the editor's actions never see each other half done. Never held while the host is
    // called, never taken by the audio thread.
    juce::CriticalSection stateLock;

    // A change runs in two steps. beginChange, with stateLock held, makes the sound of that name,
    // index and kind the loaded one and queues the values to write; from then on saved states and
    // snapshots show them as written. writeChanges, with no lock of ours held, writes the queued
    // changes one after another, telling the host; a load also counts for the editor's header.
    // A thread that finds another writing leaves its change to that one.
    void beginChange(ParameterValues values, const juce::String& name, int index, SoundKind kind,
                     HostGesture gesture, bool load);
    void writeChanges();
    // Values of `values` that would change the parameters as they will read once the changes
    // under way are written. Runs with stateLock held.
    ParameterValues changingFromNow(const ParameterValues& values);
    // The parameter state with the values of the changes under way as they will read. Runs with
    // stateLock held.
    juce::ValueTree parameterStateNow();
    // Brings the state tree's "name" up to presetName. The tree is JUCE's to write on the message
    // thread, so elsewhere this is posted to it.
    void syncStateName();
    void handleAsyncUpdate() override;
    // The tempo and the beat at the block's first sample: the host's while it plays, else the
    // internal clock's, which this advances by the block.
    struct BlockClock
    {
        double bpm;
        double start;
    };
    BlockClock readClock(int samples);
    // Reads the parameters into audioPatch when any changed since the last read and no change is
    // being written. Audio thread; lock-free.
    void takeParameterChanges();
    // Samples from to to - 1 of the block, between two MIDI events.
    void renderBetweenEvents(float* left, float* right, int from, int to, double start, double bpm);
    // "bpm" for the audio thread, clamped to its range; a NaN from the host reads as the default.
    double internalTempo() const;

    // Looked up once, so that the audio thread reads values without building IDs.
    PatchParameters patchParameters { parameters };
    PlainValueReader bpmValue { parameters, paramId::bpm };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelmoranProcessor)
};
