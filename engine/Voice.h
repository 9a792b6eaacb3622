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

// One voice's part of a piece of a stretch, between its own stages (modulation, envelopes, glide,
// oscillators, sub, noise) and its filter and amplifier, so that the filters of all sounding
// voices can run side by side.
struct VoiceChunk
{
    static constexpr int maxLength = 256;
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

// What the filter kernel (filterVoiceChunks) runs of a voice: its filter's running values, at the
// voice's sample rate.
struct VoiceFilterView
{
    FilterState& state;
    float sampleRate;
};

// One note: modulation every 16 samples, envelopes, glide, oscillators, sub, noise, filter, amp.
// The engine starts and releases its note and renders it chunk by chunk; its filter runs beside
// the other voices' in filterVoiceChunks, on the view the voice gives of it.
class Voice
{
public:
    explicit Voice(float sampleRate = 48000.0f);

    // Note on: the envelopes attack from the levels they have, the LFOs start, the note's random
    // value and the oscillators' phases are drawn. With glide, the pitch starts from glideFrom
    // when that is above 0.
    void startNote(const Patch& patch, int midiNote, float velocity, float glideFrom);

    // Note off: a voice that holds midiNote closes its gate and releases its envelopes.
    void releaseNote(int midiNote);

    // Until its amplitude envelope has ended.
    bool isSounding() const { return !envelopes[0].isOff(); }

    // The modulation step, given sourcesRead(patch), with the rhythm lanes' caches to use (its
    // engine shares them among its voices: a lane's value is the same for every voice).
    void updateModulation(const Patch& patch, float bpm, double beat, float wheel, uint32_t sourcesRead,
                          LaneHitCache* lanes);

    // Voices that take a step together, at most this many.
    static constexpr int maxTogether = 8;

    // The modulation step of n voices at the same beat position and rate, with the same results as
    // each voice's updateModulation.
    static void updateModulations(Voice* const* voices, int n, const Patch& patch, float bpm, double beat,
                                  float wheel, uint32_t sourcesRead, LaneHitCache* lanes);

    // The render up to the filter, for at most VoiceChunk::maxLength samples from sample `offset`
    // of the stretch (which places the modulation ticks on the beat), the oscillators on vectors of
    // the given width. Stops after the sample that ends the voice.
    void renderChunk(const Patch& patch, const WavetableBank& bank, float bpm, double beat, float wheel,
                     VectorWidth width, int offset, int count, ChunkLaneCaches lanes, VoiceChunk& chunk);

    // renderChunk of n voices (at most maxTogether), chunks[k] for voices[k], with the same results.
    static void renderChunks(Voice* const* voices, VoiceChunk* chunks, int n, const Patch& patch,
                             const WavetableBank& bank, float bpm, double beat, float wheel, VectorWidth width,
                             int offset, int count, ChunkLaneCaches lanes);

    VoiceFilterView filterView() { return { filterState, sampleRate }; }

private:
    friend struct VoiceProbe;  // tests read and seed the running values

    struct ChunkRun;  // what the pieces of a chunk share (Voice.cpp)
    struct VoiceRun;  // and what a voice's pieces share

    // Both oscillators of every sample, A then B, with the voice frequency frequency[i] at sample i,
    // added to accLeft[i] and accRight[i]; the modulated inputs come from the destination values,
    // and B's first copy is A's FM source. For up to one modulation tick's worth of samples.
    void renderOscillators(const Patch& patch, const WavetableBank& bank, VectorWidth width, const float* frequency,
                           float* accLeft, float* accRight, int count)
    {
        oscillators.render(patch, bank, destValue, sampleRate, width, frequency, accLeft, accRight, count);
    }

    // The steps of the render and of the modulation step, each defined (inline, for the one call
    // it has) in the unit that calls it.

    // Voice.cpp: a chunk's pieces, each up to the next modulation tick.
    inline int startPiece(const ChunkRun& run, const VoiceRun& own, int i, int count, VoiceChunk& chunk, float* amp,
                          float* freq);
    inline int renderToNextTick(const ChunkRun& run, const VoiceRun& own, int i, int count, VoiceChunk& chunk);
    static inline void tickModulation(const ChunkRun& run, Voice* const* voices, int n, int i);
    inline int envelopesAndGlide(float glide, float* amp, float* freq, int count);

    // Modulation.cpp: the sources, and the cutoff with its key tracking.
    inline void readSources(const Patch& patch, float wheel, float* src, int stride);
    template <int L>
    static void modulationStep(Voice* const* voices, int n, const Patch& patch, float bpm, double beat,
                               float wheel, uint32_t read, LaneHitCache* lanes);
    inline float keyTracking(const Patch& patch);
    inline void setCutoff(const Patch& patch, float routed);

    int note = -1;
    bool gate = false;
    float sampleRate;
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
    FilterState filterState;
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

// The voices' filters on every sample of the chunks, left then right, voices side by side; voices[k]
// owns chunks[k]. At most eight voices.
void filterVoiceChunks(Voice* const* voices, VoiceChunk* chunks, int count, const Patch& patch,
                       VectorWidth vectorWidth);

// The amplifier: adds a chunk's signal with its gain and pan into the outputs.
void addVoiceChunk(const VoiceChunk& chunk, const Patch& patch, float* left, float* right);
