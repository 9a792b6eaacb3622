#pragma once

#include "EffectChain.h"
#include "Patch.h"
#include "Voice.h"
#include "Wavetable.h"

#include <array>
#include <cstdint>
#include <memory>

// Eight voices and the effect chain. The processor (and offline rendering) prepares it, then hands
// it MIDI, or notes and the mod wheel, between the stretches it renders.
class SynthEngine
{
public:
    static constexpr int numVoices = 8;

    SynthEngine() = default;
    ~SynthEngine();

    // New silent voices at the sample rate, and the effects sized for it. The vectors every kernel
    // runs on are chosen here, once: the widest this processor has, unless narrow is asked for.
    void prepare(float newSampleRate, const WavetableBank* wavetableBank,
                 VectorWidth width = widestVectorWidth());

    // count samples into left and right, over what they held; beat is the position of the first.
    void renderBlock(const Patch& patch, float bpm, double beat, float* left, float* right, int count);

    // One raw MIDI message; the channel is ignored. Nothing happens before prepare.
    void handleMidiMessage(const Patch& patch, const uint8_t* data, int size);

    // Note on takes voice 0 in mono, else the first silent voice, else the oldest; with glide it
    // starts from the last note's pitch. Note off releases every voice that holds the note.
    void noteOn(const Patch& patch, int note, int velocityByte);
    void noteOff(int note);

    // The mod wheel, 0-1 (controller 1).
    void setModWheel(float value) { modWheel = value; }

private:
    friend struct SynthEngineProbe;  // tests read and seed the voices and the running values

    // Index of the voice a new note takes.
    int chooseVoice(bool mono) const;

    float modWheel = 0.0f;
    float sampleRate = 48000.0f;
    VectorWidth vectorWidth = widestVectorWidth();
    float lastNoteFrequency = 0.0f;
    std::uint64_t noteCounter = 0;
    const WavetableBank* bank = nullptr;
    std::array<std::unique_ptr<Voice>, numVoices> voices;
    // The note-on count when each voice started its note; 64 bits never wrap in practice.
    std::array<std::uint64_t, numVoices> voiceAge = {};
    EffectChain effects;

    // The rhythm lanes' caches, shared by the voices: voices that tick together read one value.
    LaneHitCache laneCache[VoiceChunk::maxLength / modulationTick][3];

    // The sounding voices' chunks, held here rather than on the host's stack.
    VoiceChunk chunks[numVoices];
};
