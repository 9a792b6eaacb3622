#pragma once

#include "VelmoranProcessor.h"

// The processor's own state, for tests that check how the audio thread takes its sound, keeps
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
          audioPatch(p.audioPatch),
          audioReadAt(p.audioReadAt),
          patchParameters(p.patchParameters),
          currentSampleRate(p.currentSampleRate),
          internalPpq(p.internalPpq),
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
    Patch& audioPatch;
    unsigned& audioReadAt;
    PatchParameters& patchParameters;
    double& currentSampleRate;
    double& internalPpq;
    std::deque<juce::ValueTree>& undoHistory;

    // Whether a change waits for the audio thread's next block.
    bool changeWaiting() const { return patchParameters.changeCount() != audioReadAt; }
    // The patch the audio thread's next block reads from the parameters.
    Patch nextPatch() const
    {
        Patch patch;
        patchParameters.readPatch(patch);
        return patch;
    }
    // Makes the audio thread render `patch` until a parameter changes.
    void renderFrom(const Patch& patch)
    {
        audioPatch = patch;
        audioReadAt = patchParameters.changeCount();
    }
};

inline VelmoranProcessorInternals internals(VelmoranProcessor& p)
{
    return VelmoranProcessorInternals(p);
}
