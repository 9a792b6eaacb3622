#pragma once

#include "Envelope.h"
#include "FilterState.h"
#include "Patch.h"
#include "Lfo.h"
#include "ModulationTick.h"
#include "VectorWidth.h"
#include "RhythmLanes.h"
#include "Wavetable.h"
#include "WavetableOscillator.h"

#include <cmath>
#include <cstdint>

// Equal-tempered frequency of a MIDI note, in single precision.
inline float noteToFrequency(int midiNote)
{
    return 440.0f * std::exp2(static_cast<float>(midiNote - 69) / 12.0f);
}


// One note: modulation every 16 samples, envelopes, glide, oscillators, sub, noise, filter, amp.
class Voice
{
public:
    Voice();

    void startNote(const Patch& patch, int midiNote, float vel, float glideFrom);

    // The modulation step, given sourcesRead(patch), with the rhythm lanes' caches to use (its
    // engine shares them among its voices: a lane's value is the same for every voice).
    void updateModulation(const Patch& patch, float bpm, double beat, float wheel, uint32_t sourcesRead,
                          LaneHitCache* lanes);

    int note = -1;
    bool gate = false;
    std::uint64_t age = 0;  // the note-on count when the voice started; 64 bits never wrap in practice
    float sampleRate = 48000.0f;
    VectorWidth vectorWidth = widestVectorWidth();  // the oscillators' vectors
    float velocity = 0.8f;
    float targetFrequency = 220.0f;
    float frequency = 220.0f;
    float noteRandom = 0.0f;
    float subPhase = 0.0f;
    Envelope envelopes[3];  // envelope 1 is the amplitude
    Lfo lfo[4] = { Lfo(0), Lfo(1), Lfo(2), Lfo(3) };
    OscillatorState oscillators;
    float destValue[modDest::fine] = {};  // modulated values of every destination but fine tuning
    float filterCoef = 0.1f;
    FilterState filter;
    int sampleCounter = 0;
    uint32_t rngState = 0x92D68CA2u;

    // Modulation: the filter coefficient, with the cutoff and rate it came from.
    float filterCoefCutoff = -1.0f;
    float filterCoefRate = 0.0f;

    // Modulation: the cutoff's key tracking, with the bits of the amount and frequency it came from.
    uint32_t keyTrackKey[2] = {};
    float keyTrack = 1.0f;
    bool keyTrackValid = false;
};

// Bit s set when some route of the patch reads modulation source s.
uint32_t sourcesRead(const Patch& patch);

// The stages over a stretch of samples, each sample's result that of the stage run one sample at a
// time.

// Both oscillators of every sample, A then B, with the voice frequency frequency[i] at sample i,
// added to accLeft[i] and accRight[i]; the modulated inputs come from the voice's destination
// values, and B's first copy is A's FM source. For up to one modulation tick's worth of samples.
inline void oscillatorStretch(Voice& voice, const Patch& patch, const WavetableBank& bank, const float* frequency,
                              float* accLeft, float* accRight, int count)
{
    voice.oscillators.render(patch, bank, voice.destValue, voice.sampleRate, voice.vectorWidth, frequency, accLeft,
                             accRight, count);
}

// One voice's part of a piece of a stretch, between its own stages (modulation, envelopes, glide,
// oscillators, sub, noise) and its filter and amplifier, so that the filters of all sounding
// voices can run side by side.
struct VoiceChunk
{
    static constexpr int maxLength = 64;
    static constexpr int maxSegments = maxLength / modulationTick + 1;

    // The filter's modulated inputs from sample `start` of the chunk on.
    struct FilterInputs
    {
        int start;
        float cutoff, res, drive, coef;
    };

    int length;    // samples rendered: fewer than asked when the amplitude envelope ended
    int segments;  // entries of filter, by rising start; the first starts at 0
    FilterInputs filter[maxSegments];
    alignas(32) float left[maxLength];  // the voice's signal before the filter, then after it
    alignas(32) float right[maxLength];
    float gain[maxLength];      // volume x amplitude envelope x velocity factor
    float panLeft[maxLength];   // 1 - pan
    float panRight[maxLength];  // 1 + pan
};

// Rhythm-lane caches for the modulation ticks of a chunk: one set of three per 16 samples of the
// chunk, so that voices ticking at the same sample of it (and so at the same beat position) find
// the value another voice left. A voice alone has one set.
struct ChunkLaneCaches
{
    LaneHitCache* sets;  // sets x 3 caches
    int count;
};

// A voice's render up to the filter, for at most maxLength samples from sample `offset` of the stretch
// (which places the modulation ticks on the beat). Stops after the sample that ends the voice.
void renderVoiceChunk(Voice& voice, const Patch& patch, const WavetableBank& bank, float bpm, double beat,
                      float wheel, int offset, int count, ChunkLaneCaches lanes, VoiceChunk& chunk);

// The voices' filters on every sample of the chunks, left then right, voices side by side; voices[k]
// owns chunks[k]. At most eight voices.
void filterVoiceChunks(Voice* const* voices, VoiceChunk* chunks, int count, const Patch& patch,
                       VectorWidth vectorWidth);

// The amplifier: adds a chunk's signal with its gain and pan into the outputs.
void addVoiceChunk(const VoiceChunk& chunk, const Patch& patch, float* left, float* right);
