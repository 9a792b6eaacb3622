#pragma once

#include "VelmoranProcessor.h"

// The processor's own state, for tests that check how it hands sounds to the audio thread, keeps
// undo steps and follows the host's clock; and for setting up a name or position directly.
struct VelmoranProcessorInternals
{
    explicit VelmoranProcessorInternals(VelmoranProcessor& p)
        : presetName(p.presetName),
          presetIndex(p.presetIndex),
          presetLoadCount(p.presetLoadCount),
          hostPlaying(p.hostPlaying),
          ppqPosition(p.ppqPosition),
          wavetables(p.wavetables),
          engine(p.engine),
          editPatch(p.editPatch),
          pendingPatch(p.pendingPatch),
          audioPatch(p.audioPatch),
          patchLock(p.patchLock),
          patchReady(p.patchReady),
          currentSampleRate(p.currentSampleRate),
          internalPpq(p.internalPpq),
          modWheel(p.modWheel),
          undoHistory(p.undoHistory)
    {
    }

    juce::String& presetName;
    std::atomic<int>& presetIndex;
    std::atomic<int>& presetLoadCount;
    std::atomic<bool>& hostPlaying;
    std::atomic<double>& ppqPosition;
    std::shared_ptr<const WavetableBank>& wavetables;
    SynthEngine& engine;
    Patch& editPatch;
    Patch& pendingPatch;
    Patch& audioPatch;
    juce::SpinLock& patchLock;
    std::atomic<bool>& patchReady;
    double& currentSampleRate;
    double& internalPpq;
    float& modWheel;
    std::deque<juce::ValueTree>& undoHistory;
};

inline VelmoranProcessorInternals internals(VelmoranProcessor& p)
{
    return VelmoranProcessorInternals(p);
}
