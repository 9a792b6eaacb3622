#include "Voice.h"
#include "Bits.h"
#include "Denormals.h"
#include "Random.h"
#include "SimdLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

Voice::Voice(float rate) : sampleRate(rate)
{
    destValue[modDest::aLevel] = 1.0f;
    destValue[modDest::cutoff] = 2000.0f;
    destValue[modDest::volume] = 1.0f;
}

void Voice::startNote(const Patch& patch, int midiNote, float vel, float glideFrom)
{
    velocity = vel;
    note = midiNote;
    gate = true;
    targetFrequency = noteToFrequency(midiNote);
    frequency = (patch.glide > 0.0f && glideFrom > 0.0f) ? glideFrom : targetFrequency;

    for (Envelope& e : envelopes)
        e.start();

    noteRandom = nextUnit(rngState);

    for (int n = 0; n < 4; ++n)
        lfo[n].start(patch.lfo[n]);

    oscillators.randomizePhases(rngState);
}

void Voice::releaseNote(int midiNote)
{
    if (note != midiNote || !gate)
        return;
    gate = false;
    for (Envelope& e : envelopes)
        e.release();
}

// What the pieces of a chunk share: the voice's inputs, and what stays the same over the chunk.
struct Voice::ChunkRun
{
    const Patch& patch;
    const WavetableBank& bank;
    float bpm;
    double beat;
    float wheel;
    VectorWidth width;
    int offset;
    ChunkLaneCaches lanes;
    uint32_t read;  // the modulation sources some route reads
    bool haveTables;
};

// What a voice's pieces of a chunk share: the glide factor per sample and the amplifier's velocity
// factor.
struct Voice::VoiceRun
{
    float glide;
    float velocityGain;
};

namespace
{
// One value for each sample of a piece: a piece is at most a modulation tick long.
using TickSamples = float[modulationTick];

// Glide factor 1 - exp(-1 / (glide x rate)), formed without cancelling against 1: the factor is
// small, and 1 - exp would keep only its first few digits.
float glideFactor(const Patch& patch, float sampleRate)
{
    return patch.glide > 0.0f ? -std::expm1(-1.0f / (patch.glide * sampleRate)) : 1.0f;
}

// The filter's inputs from sample i of the chunk on.
void addFilterSegment(const float* destValue, float filterCoef, int i, VoiceChunk& chunk)
{
    chunk.filter[chunk.segments++] = { i, destValue[modDest::cutoff], destValue[modDest::resonance],
                                       destValue[modDest::drive], filterCoef };
}

// The sub oscillator's phases at half the voice frequency freq[j], one after the other, into
// phases[j]; phase is the running phase.
void subPhases(float sampleRate, float& phase, const float* freq, float* phases, int n)
{
    float subPhase = phase;
    for (int j = 0; j < n; ++j)
    {
        subPhase += freq[j] * 0.5f / sampleRate;
        if (subPhase >= 1.0f)
            subPhase -= 1.0f;
        phases[j] = subPhase;
    }
    phase = subPhase;
}

// The sub at the given level from its phases, added to both channels; the sines N at a time, over
// whole vectors of sub (its values past n are not used).
template <int N>
VELMORAN_INLINE void addSubValues(float level, float* sub, float* accL, float* accR, int n)
{
    using F = typename Simd<N>::Float;
    for (int j = 0; j < n; j += N)
        simd::store(sub + j, simd::sinOf(6.28318531f * simd::load<F>(sub + j)) * level);
    for (int j = 0; j < n; ++j)
    {
        accL[j] += sub[j];
        accR[j] += sub[j];
    }
}

// White noise at the given level from the generator's outputs draw[j], added to both channels;
// the values N at a time, over whole vectors of draw.
template <int N>
VELMORAN_INLINE void addNoiseValues(float level, const int32_t* draw, float* accL, float* accR, int n)
{
    using F = typename Simd<N>::Float;
    using I = typename Simd<N>::Int;
    alignas(64) float noise[modulationTick];
    for (int j = 0; j < n; j += N)
        simd::store(noise + j, (2.0f * unitValues<F>(simd::load<I>(draw + j)) - 1.0f) * level * 0.5f);
    for (int j = 0; j < n; ++j)
    {
        accL[j] += noise[j];
        accR[j] += noise[j];
    }
}

// The amplifier's gain and pan of samples i to i + n - 1 of the chunk, from the destination values.
void setGainAndPan(const float* destValue, float velocityGain, const TickSamples& amp, int i, int n,
                   VoiceChunk& chunk)
{
    const float p = std::clamp(destValue[modDest::pan], -1.0f, 1.0f);
    const float volume = destValue[modDest::volume];
    for (int j = 0; j < n; ++j)
    {
        chunk.gain[i + j] = volume * amp[j] * velocityGain;
        chunk.panLeft[i + j] = 1.0f - p;
        chunk.panRight[i + j] = 1.0f + p;
    }
}

// The sub and the noise of a piece of n samples, added to accL[j] and accR[j], on vectors of N
// lanes.
struct SubAndNoise
{
    const float* destValue;
    float sampleRate;
    float& subPhase;
    uint32_t& rngState;
    const TickSamples& freq;
    float* accL;
    float* accR;
    int n;

    template <int N>
    VELMORAN_INLINE void run() const
    {
        if (destValue[modDest::sub] > 0.0f)
        {
            alignas(64) float sub[modulationTick];
            subPhases(sampleRate, subPhase, freq, sub, n);
            addSubValues<N>(destValue[modDest::sub], sub, accL, accR, n);
        }
        if (destValue[modDest::noise] > 0.0f)
        {
            alignas(64) int32_t draw[modulationTick];
            for (int j = 0; j < n; ++j)
                draw[j] = static_cast<int32_t>(xorshift32(rngState));
            addNoiseValues<N>(destValue[modDest::noise], draw, accL, accR, n);
        }
    }
};


// The sub and noise of the pieces of a turn, one voice per lane: each lane's chain of sub phases
// and of generator steps (as many as its piece has samples, none where its sub or noise is silent)
// taken side by side, then each voice's values as in SubAndNoise.
struct SubAndNoiseSideBySide
{
    static constexpr int lanes = Voice::maxTogether;
    using F = Simd<lanes>::Float;
    using I = Simd<lanes>::Int;
    typedef uint32_t U __attribute__((vector_size(4 * lanes)));
    static_assert(modulationTick == 2 * lanes, "a tick is two squares of voices by samples");

    alignas(64) float freq[lanes][modulationTick] = {};  // each voice's frequency per sample
    alignas(32) float sampleRate[lanes] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    alignas(32) float subPhase[lanes] = {};
    alignas(32) uint32_t rngState[lanes] = {};
    alignas(32) int32_t subSteps[lanes] = {};
    alignas(32) int32_t noiseSteps[lanes] = {};
    float subLevel[lanes] = {};
    float noiseLevel[lanes] = {};
    float* accL[lanes] = {};
    float* accR[lanes] = {};

    // Both chains of every lane over a tick: sub phases in phases[v], outputs in draws[v].
    VELMORAN_INLINE void chains(float (&phases)[lanes][modulationTick], int32_t (&draws)[lanes][modulationTick])
    {
        F frequency[2][lanes];  // [half][sample]: the voices' frequencies at each sample
        for (int h = 0; h < 2; ++h)
        {
            for (int v = 0; v < lanes; ++v)
                frequency[h][v] = simd::load<F>(freq[v] + h * lanes);
            simd::transpose<F>(frequency[h]);
        }
        const F rate = simd::load<F>(sampleRate);
        const I subN = simd::load<I>(subSteps);
        const I noiseN = simd::load<I>(noiseSteps);
        F phase = simd::load<F>(subPhase);
        U state = reinterpret_cast<U>(simd::load<I>(reinterpret_cast<const int32_t*>(rngState)));
        F phaseRows[2][lanes];
        F drawRows[2][lanes];
        for (int j = 0; j < modulationTick; ++j)
        {
            F p = phase + frequency[j / lanes][j % lanes] * 0.5f / rate;
            p = p >= 1.0f ? p - 1.0f : p;
            const I step = I{} + j;
            phase = step < subN ? p : phase;
            phaseRows[j / lanes][j % lanes] = phase;
            U x = state;
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            state = step < noiseN ? x : state;
            drawRows[j / lanes][j % lanes] = reinterpret_cast<F>(state);
        }
        simd::store(subPhase, phase);
        simd::store(reinterpret_cast<int32_t*>(rngState), reinterpret_cast<I>(state));
        for (int h = 0; h < 2; ++h)
        {
            simd::transpose<F>(phaseRows[h]);
            simd::transpose<F>(drawRows[h]);
            for (int v = 0; v < lanes; ++v)
            {
                simd::store(phases[v] + h * lanes, phaseRows[h][v]);
                simd::store(draws[v] + h * lanes, reinterpret_cast<I>(drawRows[h][v]));
            }
        }
    }

    template <int N>
    VELMORAN_INLINE void run()
    {
        alignas(64) float phases[lanes][modulationTick];
        alignas(64) int32_t draws[lanes][modulationTick];
        chains(phases, draws);
        for (int v = 0; v < lanes; ++v)
        {
            if (subSteps[v] > 0)
                addSubValues<N>(subLevel[v], phases[v], accL[v], accR[v], subSteps[v]);
            if (noiseSteps[v] > 0)
                addNoiseValues<N>(noiseLevel[v], draws[v], accL[v], accR[v], noiseSteps[v]);
        }
    }
};

// The sub and noise stages (SubAndNoise or SubAndNoiseSideBySide) on vectors of the given width.
template <typename Stages>
void runNarrow(Stages& stages)
{
    stages.template run<4>();
}

template <typename Stages>
VELMORAN_TARGET_AVX2 void runWide(Stages& stages)
{
    stages.template run<8>();
}

template <typename Stages>
VELMORAN_TARGET_AVX512 void runExtraWide(Stages& stages)
{
    stages.template run<16>();
}

template <typename Stages>
void runOnWidth(VectorWidth width, Stages& stages)
{
    byVectorWidth(
        width, [&] { runNarrow(stages); }, [&] { runWide(stages); }, [&] { runExtraWide(stages); });
}
}

// The modulation step of n voices at sample i of the chunk, with the beat position of that sample
// (at the first voice's rate, which every voice of the step has).
void Voice::tickModulation(const ChunkRun& run, Voice* const* voices, int n, int i)
{
    const float ib = static_cast<float>(run.offset + i) * run.bpm;
    const double beat = run.beat + static_cast<double>(ib) / 60.0 / static_cast<double>(voices[0]->sampleRate);
    updateModulations(voices, n, run.patch, run.bpm, beat, run.wheel, run.read,
                      run.lanes.sets + 3 * (i / modulationTick % run.lanes.count));
}

// Envelopes and glide over up to count samples: the amplitude envelope's level to amp[j], the voice
// frequency to freq[j]. Ends early after the sample that ends the amplitude envelope; returns the
// samples taken.
int Voice::envelopesAndGlide(float glide, float* amp, float* freq, int count)
{
    const int n = envelopes[0].advance<true, true>(gate, amp, count);
    // Envelopes 2 and 3 written out: a loop over the two compiles to a slower decay step.
    envelopes[1].advance<false, false>(gate, nullptr, n);
    envelopes[2].advance<false, false>(gate, nullptr, n);
    if (frequency == targetFrequency)
        std::fill(freq, freq + n, frequency);  // arrived: each step adds 0
    else
        for (int j = 0; j < n; ++j)
        {
            frequency += (targetFrequency - frequency) * glide;
            freq[j] = frequency;
        }
    return n;
}

// The start of the piece of the chunk from sample i, up to the next modulation tick and at most
// count - i samples, fewer when the amplitude envelope ends: its filter inputs, the amplitude
// envelope's level in amp[j] and the voice frequency in freq[j], then its oscillators. Returns its
// length.
int Voice::startPiece(const ChunkRun& run, const VoiceRun& own, int i, int count, VoiceChunk& chunk, float* amp,
                      float* freq)
{
    const int phase = sampleCounter & (modulationTick - 1);
    // The filter's inputs: those the chunk starts with, then those of each tick within it.
    if (phase == 0 || i == 0)
        addFilterSegment(destValue, filterCoef, i, chunk);

    const int n = envelopesAndGlide(own.glide, amp, freq, std::min(count - i, modulationTick - phase));
    sampleCounter += n;
    if (run.haveTables)
        renderOscillators(run.patch, run.bank, run.width, freq, chunk.left + i, chunk.right + i, n);
    return n;
}

// One piece of the chunk from sample i (see startPiece), with its sub, noise and amplifier.
int Voice::renderToNextTick(const ChunkRun& run, const VoiceRun& own, int i, int count, VoiceChunk& chunk)
{
    TickSamples amp;
    alignas(16) TickSamples freq;
    const int n = startPiece(run, own, i, count, chunk, amp, freq);
    float* accL = chunk.left + i;
    float* accR = chunk.right + i;
    if (destValue[modDest::sub] > 0.0f || destValue[modDest::noise] > 0.0f)
    {
        const SubAndNoise stages = { destValue, sampleRate, subPhase, rngState, freq, accL, accR, n };
        runOnWidth(run.width, stages);
    }
    setGainAndPan(destValue, own.velocityGain, amp, i, n, chunk);
    return n;
}

// A chunk runs in pieces between modulation ticks: within one the destination values stay put, so
// each stage runs over the whole piece with its inputs formed once.
void Voice::renderChunk(const Patch& patch, const WavetableBank& bank, float bpm, double beat, float wheel,
                        VectorWidth width, int offset, int count, ChunkLaneCaches lanes, VoiceChunk& chunk)
{
    Voice* self = this;
    renderChunks(&self, &chunk, 1, patch, bank, bpm, beat, wheel, width, offset, count, lanes);
}

// The voices' pieces in turns. Each turn first takes the modulation steps due at the voices' next
// pieces, together for voices at the same sample and rate, then renders the pieces. A voice's own
// steps keep their order, and voices share nothing they change but the rhythm lanes' caches, whose
// values do not depend on which voice fills them.
void Voice::renderChunks(Voice* const* voices, VoiceChunk* chunks, int n, const Patch& patch,
                         const WavetableBank& bank, float bpm, double beat, float wheel, VectorWidth width,
                         int offset, int count, ChunkLaneCaches lanes)
{
    const ChunkRun run = { patch, bank, bpm, beat, wheel, width, offset, lanes, sourcesRead(patch), !bank.empty() };
    n = std::min(n, maxTogether);
    count = std::min(count, VoiceChunk::maxLength);
    VoiceRun own[maxTogether];
    int at[maxTogether];
    for (int v = 0; v < n; ++v)
    {
        Voice& voice = *voices[v];
        own[v] = { glideFactor(patch, voice.sampleRate), 0.6f + 0.4f * voice.velocity };
        for (int e = 0; e < 3; ++e)
            voice.envelopes[e].follow(patch.env[e], voice.sampleRate);
        VoiceChunk& chunk = chunks[v];
        chunk.segments = 0;
        std::memset(chunk.left, 0, sizeof chunk.left);  // whole arrays: a fixed size clears fastest
        std::memset(chunk.right, 0, sizeof chunk.right);
        at[v] = 0;
    }
    if (n == 1)
    {
        // A voice alone: each piece after the step due at its start, without the turns.
        Voice& voice = *voices[0];
        int i = 0;
        while (i < count && voice.isSounding())
        {
            if ((voice.sampleCounter & (modulationTick - 1)) == 0)
                tickModulation(run, voices, 1, i);
            i += voice.renderToNextTick(run, own[0], i, count, chunks[0]);
        }
        chunks[0].length = i;
        return;
    }
    auto going = [&](int v) { return at[v] < count && voices[v]->isSounding(); };
    for (bool more = true; more;)
    {
        // The voices due a step, grouped by sample and rate.
        uint32_t due = 0;
        for (int v = 0; v < n; ++v)
            if (going(v) && (voices[v]->sampleCounter & (modulationTick - 1)) == 0)
                due |= 1u << v;
        while (due != 0)
        {
            const int first = __builtin_ctz(due);
            due &= due - 1;
            Voice* group[maxTogether] = { voices[first] };
            int size = 1;
            for (int v = first + 1; v < n; ++v)
                if ((due >> v & 1u) != 0 && at[v] == at[first]
                    && bitsOf(voices[v]->sampleRate) == bitsOf(voices[first]->sampleRate))
                {
                    group[size++] = voices[v];
                    due &= ~(1u << v);
                }
            tickModulation(run, group, size, at[first]);
        }
        // The pieces up to their oscillators, their subs and noises side by side, their amplifiers.
        SubAndNoiseSideBySide sides;
        TickSamples amp[maxTogether];
        int length[maxTogether] = {};
        bool subOrNoise = false;
        for (int v = 0; v < n; ++v)
            if (going(v))
            {
                Voice& voice = *voices[v];
                length[v] = voice.startPiece(run, own[v], at[v], count, chunks[v], amp[v], sides.freq[v]);
                sides.sampleRate[v] = voice.sampleRate;
                sides.subPhase[v] = voice.subPhase;
                sides.rngState[v] = voice.rngState;
                sides.subLevel[v] = voice.destValue[modDest::sub];
                sides.noiseLevel[v] = voice.destValue[modDest::noise];
                sides.subSteps[v] = sides.subLevel[v] > 0.0f ? length[v] : 0;
                sides.noiseSteps[v] = sides.noiseLevel[v] > 0.0f ? length[v] : 0;
                sides.accL[v] = chunks[v].left + at[v];
                sides.accR[v] = chunks[v].right + at[v];
                subOrNoise = subOrNoise || sides.subSteps[v] > 0 || sides.noiseSteps[v] > 0;
            }
        if (subOrNoise)
        {
            runOnWidth(width, sides);
            for (int v = 0; v < n; ++v)
                if (length[v] > 0)
                {
                    voices[v]->subPhase = sides.subPhase[v];
                    voices[v]->rngState = sides.rngState[v];
                }
        }
        more = false;
        for (int v = 0; v < n; ++v)
            if (length[v] > 0)
            {
                setGainAndPan(voices[v]->destValue, own[v].velocityGain, amp[v], at[v], length[v], chunks[v]);
                at[v] += length[v];
                more = more || going(v);
            }
    }
    for (int v = 0; v < n; ++v)
        chunks[v].length = at[v];
}

void addVoiceChunk(const VoiceChunk& chunk, const Patch& patch, float* left, float* right)
{
    const float level = patch.level;
    for (int j = 0; j < chunk.length; ++j)
    {
        left[j] += chunk.left[j] * chunk.gain[j] * chunk.panLeft[j] * level;
        right[j] += chunk.right[j] * chunk.gain[j] * chunk.panRight[j] * level;
    }
}
