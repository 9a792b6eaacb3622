#pragma once

#include "Patch.h"
#include "VectorWidth.h"

#include <cstddef>
#include <vector>

// The values of the effect chain that carry from one sample pair to the next.
struct EffectState
{
    float duckLevel = 0.0f;
    float sendLow = 0.0f;
    float chorusPhase = 0.0f;
    float delayDamp[2] = {};
    alignas(32) float reverbDamp[8] = {};
    int chorusWrite = 0;
    int delayWrite = 0;
    int reverbWrite[8] = {};
};

// Distortion, chorus, echo, reverb and the soft clip on the summed voices: the chain's lines, its
// running values and its rules.
class EffectChain
{
public:
    // Lines sized for the rate, every sample 0; the write indices stay inside the new lines.
    void prepare(float newSampleRate);

    // The chain on left[k] and right[k] for k < count, in order, each pair's result that of the chain
    // run one pair at a time, with what stays the same over the stretch gathered once.
    void process(const Patch& patch, float bpm, float* left, float* right, int count, VectorWidth width);

    // What stays the same over a stretch; built by the chain from its lines and the patch.
    struct Settings;

private:
    friend struct EffectChainProbe;  // tests read and seed the running values and lines

    // Tap lengths and line gains depend only on the size, the rate and the line length.
    void updateReverbTaps(float size);

    float sampleRate = 48000.0f;
    EffectState state;
    std::vector<float> delayLines[2];
    std::vector<float> reverbLines[8];
    std::vector<float> chorusLine;

    // Reverb taps and gains, cached with the size, rate and line length they came from.
    float reverbCacheSize = -1.0f;
    float reverbCacheRate = 0.0f;
    size_t reverbCacheLength = 0;
    int reverbTap[8] = {};
    float reverbGain[8] = {};
};
