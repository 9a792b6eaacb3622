#pragma once

#include "Patch.h"
#include "Voice.h"
#include "Wavetable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Eight voices and the effect chain's lines and states.
class SynthEngine
{
public:
    static constexpr int numVoices = 8;

    SynthEngine() = default;
    ~SynthEngine();

    // The vectors the kernels run on: the widest this processor has, unless narrow is asked for.
    void prepare(float newSampleRate, const WavetableBank* wavetableBank,
                 VectorWidth width = widestVectorWidth());
    void renderBlock(const Patch& patch, float bpm, double beat, float* left, float* right, int count);

    float modWheel = 0.0f;
    float sampleRate = 48000.0f;
    VectorWidth vectorWidth = widestVectorWidth();
    float lastNoteFrequency = 0.0f;
    float duckLevel = 0.0f;
    float sendLow = 0.0f;
    float delayDamp[2] = {};
    float chorusPhase = 0.0f;
    float reverbDamp[8] = {};
    std::uint64_t noteCounter = 0;
    int delayWrite = 0;
    int chorusWrite = 0;
    int reverbWrite[8] = {};
    const WavetableBank* bank = nullptr;
    std::array<std::unique_ptr<Voice>, numVoices> voices;
    std::vector<float> delayLines[2];
    std::vector<float> reverbLines[8];
    std::vector<float> chorusLine;

    // Effect chain: reverb taps and gains, cached with the size, rate and line length they came from.
    float reverbCacheSize = -1.0f;
    float reverbCacheRate = 0.0f;
    size_t reverbCacheLength = 0;
    int reverbTap[8] = {};
    float reverbGain[8] = {};

    // The rhythm lanes' caches, shared by the voices: voices that tick together read one value.
    LaneHitCache laneCache[VoiceChunk::maxLength / modulationTick][3];
};

// The effect chain on left[k] and right[k] for k < count, in order, each pair's result that of the
// chain run one pair at a time, with what stays the same over the stretch gathered once.
void effectsStretch(SynthEngine& engine, const Patch& patch, float bpm, float* left, float* right, int count);
