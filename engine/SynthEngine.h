#pragma once

#include "EffectChain.h"
#include "Patch.h"
#include "Voice.h"
#include "Wavetable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Eight voices and the effect chain.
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

    float modWheel = 0.0f;  // 0-1, set by controller 1 (handleMidiMessage)
    float sampleRate = 48000.0f;
    VectorWidth vectorWidth = widestVectorWidth();
    float lastNoteFrequency = 0.0f;
    std::uint64_t noteCounter = 0;
    const WavetableBank* bank = nullptr;
    std::array<std::unique_ptr<Voice>, numVoices> voices;
    EffectChain effects;

    // The rhythm lanes' caches, shared by the voices: voices that tick together read one value.
    LaneHitCache laneCache[VoiceChunk::maxLength / modulationTick][3];
};
