#include "Filter.h"
#include "SimdLanes.h"
#include "SynthEngine.h"

#include <cstdint>
#include <optional>

// The drive stage, the five filter types and the warmth stage. The filter of every sounding voice
// runs side by side with the others: each channel of each voice is one lane of an eight-lane
// vector (two vectors for more than four voices, or one of sixteen lanes with AVX-512). Every
// lane operation is the IEEE operation the scalar description names, in the same order, so each
// channel gets exactly the scalar result; the recursions of several channels then overlap instead
// of waiting on each other. Values that depend only on the modulated inputs (the stage
// coefficients, the comb delay, the warmth coefficient) are formed once per modulation tick.

namespace
{
// Lanes per square of the transposition between the chunks and the lanes.
constexpr int square = 8;
static_assert(FilterLanes::count % square == 0, "whole squares of lanes");

template <int W>
using LanesOf = typename Simd<W>::Float;

// Trapezoidal one-pole low-pass stage with coefficient G; returns the stage output.
template <typename F>
VELMORAN_INLINE F onePole(F v, F& s, F G)
{
    const F t = (v - s) * G;
    const F y = t + s;
    s = flushTinyLanes(y + t);
    return y;
}

// Delay in samples of the comb: one period of the cutoff, 2..2047. Clamped before the
// conversion so that no value can overflow it.
int combDelay(float sampleRate, float cutoff)
{
    const float q = sampleRate / std::max(cutoff, 40.0f);
    if (q >= 2047.0f)
        return 2047;
    return q >= 2.0f ? static_cast<int>(q) : 2;
}

// The values a filter type takes from a voice's filter inputs; 0 where the type, or no type, has none.
struct TypeValues
{
    float stages[4] = { 0.0f, 0.0f, 0.0f, 0.0f };  // one-pole coefficients
    float feedback = 0.0f;
    float outGain = 0.0f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;  // state-variable gains
    float combGain = 0.0f;
    int combDelay = 2;
};

// Four-stage ladder; feedback from the fourth state left by the previous sample.
TypeValues ladderValues(float g, float res)
{
    TypeValues t;
    for (float& s : t.stages)
        s = g / (1.0f + g);
    t.feedback = 4.0f * res;
    t.outGain = 1.0f + 2.0f * res;
    return t;
}

// Diode-style ladder: staggered stage coefficients.
TypeValues diodeValues(float g, float res)
{
    TypeValues t;
    const float scale[4] = { 1.0f, 0.98f, 0.9f, 0.82f };
    for (int n = 0; n < 4; ++n)
    {
        const float c = scale[n] * g;
        t.stages[n] = c / (1.0f + c);
    }
    t.feedback = 3.6f * res;
    t.outGain = 1.0f + 0.35f * t.feedback;
    return t;
}

// Two-pole state-variable filter in trapezoidal form.
TypeValues stateVariableValues(float g, float res)
{
    TypeValues t;
    const float k = 2.0f - 1.96f * res;
    t.a1 = 1.0f / (1.0f + g * (g + k));
    t.a2 = g * t.a1;
    t.a3 = g * t.a2;
    return t;
}

TypeValues combValues(const VoiceChunk::FilterInputs& in, float sampleRate)
{
    TypeValues t;
    t.combGain = 0.5f + 0.48f * in.res;
    t.combDelay = combDelay(sampleRate, in.cutoff);
    return t;
}

TypeValues typeValues(std::optional<FilterType> type, const VoiceChunk::FilterInputs& in, float sampleRate)
{
    if (!type)
        return {};
    switch (*type)
    {
        case FilterType::ladder: return ladderValues(in.coef, in.res);
        case FilterType::diode: return diodeValues(in.coef, in.res);
        case FilterType::scream:
        case FilterType::sweep: return stateVariableValues(in.coef, in.res);
        case FilterType::comb: break;
    }
    return combValues(in, sampleRate);
}

// Per-lane values that stay the same between two modulation ticks of a voice, for Count lanes;
// channel c of voice k is lane 2k + c.
template <int Count>
struct FilterCoefficients
{
    static constexpr int lanes = Count;
    alignas(64) float driveGain[lanes];  // 1 + 3 drive
    alignas(64) float driveDiv[lanes];   // 1 + drive
    alignas(64) float stage[4][lanes];   // one-pole coefficients: ladder g / (1 + g); diode c / (1 + c)
    alignas(64) float hold[4][lanes];    // 1 - stage coefficient
    alignas(64) float through[lanes];    // product of the four stage coefficients
    alignas(64) float feedback[lanes];   // ladder 4 res; diode 3.6 res
    alignas(64) float outGain[lanes];    // ladder 1 + 2 res; diode 1 + 0.35 feedback
    alignas(64) float a1[lanes];         // state-variable gains
    alignas(64) float a2[lanes];
    alignas(64) float a3[lanes];
    alignas(64) float combGain[lanes];   // 0.5 + 0.48 res
    alignas(64) float warmth[lanes];
    int combDelays[lanes];

    // Lanes first and first + 1 from the filter inputs of a voice.
    void set(int first, std::optional<FilterType> type, const VoiceChunk::FilterInputs& in, float sampleRate,
             float warmthCoef)
    {
        const TypeValues t = typeValues(type, in, sampleRate);
        for (int lane = first; lane < first + 2; ++lane)
        {
            driveGain[lane] = 1.0f + 3.0f * in.drive;
            driveDiv[lane] = 1.0f + in.drive;
            through[lane] = t.stages[0] * t.stages[1] * t.stages[2] * t.stages[3];
            for (int n = 0; n < 4; ++n)
            {
                stage[n][lane] = t.stages[n];
                hold[n][lane] = 1.0f - t.stages[n];
            }
            feedback[lane] = t.feedback;
            outGain[lane] = t.outGain;
            a1[lane] = t.a1;
            a2[lane] = t.a2;
            a3[lane] = t.a3;
            combGain[lane] = t.combGain;
            warmth[lane] = warmthCoef;
            combDelays[lane] = t.combDelay;
        }
    }
};

// The running values of one vector of W lanes, the v-th of the lanes.
template <int W>
struct LaneState
{
    using Lanes = LanesOf<W>;
    Lanes s[4];
    Lanes dc;
    Lanes w1, w2;

    VELMORAN_INLINE static LaneState load(const FilterLanes& lanes, int v)
    {
        const int at = v * W;
        LaneState f;
        for (int n = 0; n < 4; ++n)
            f.s[n] = simd::load<Lanes>(lanes.stage[n] + at);
        f.dc = simd::load<Lanes>(lanes.diodeDc + at);
        f.w1 = simd::load<Lanes>(lanes.warm1 + at);
        f.w2 = simd::load<Lanes>(lanes.warm2 + at);
        return f;
    }

    VELMORAN_INLINE void store(FilterLanes& lanes, int v) const
    {
        const int at = v * W;
        for (int n = 0; n < 4; ++n)
            simd::store(lanes.stage[n] + at, s[n]);
        simd::store(lanes.diodeDc + at, dc);
        simd::store(lanes.warm1 + at, w1);
        simd::store(lanes.warm2 + at, w2);
    }
};

// The coefficients of one vector of W lanes, as vectors.
template <int W>
struct LaneCoefficients
{
    using Lanes = LanesOf<W>;
    Lanes driveGain, driveDiv, stage[4], hold[4], through, feedback, outGain, a1, a2, a3, warmth;

    template <int Count>
    VELMORAN_INLINE static LaneCoefficients load(const FilterCoefficients<Count>& c, int v)
    {
        const int at = v * W;
        LaneCoefficients l;
        l.driveGain = simd::load<Lanes>(c.driveGain + at);
        l.driveDiv = simd::load<Lanes>(c.driveDiv + at);
        for (int n = 0; n < 4; ++n)
        {
            l.stage[n] = simd::load<Lanes>(c.stage[n] + at);
            l.hold[n] = simd::load<Lanes>(c.hold[n] + at);
        }
        l.through = simd::load<Lanes>(c.through + at);
        l.feedback = simd::load<Lanes>(c.feedback + at);
        l.outGain = simd::load<Lanes>(c.outGain + at);
        l.a1 = simd::load<Lanes>(c.a1 + at);
        l.a2 = simd::load<Lanes>(c.a2 + at);
        l.a3 = simd::load<Lanes>(c.a3 + at);
        l.warmth = simd::load<Lanes>(c.warmth + at);
        return l;
    }
};

// The four one-pole stages of the ladder types from input v; returns the fourth stage's output.
// Stage n gives G_n v + (1 - G_n) s_n, so the fourth output is the product of the coefficients
// times v plus a sum of the states formed before v is known: the feedback loop through s3 then
// waits on one product and one sum instead of four stages in series.
template <int W, typename Lanes = LanesOf<W>>
VELMORAN_INLINE Lanes ladderStages(const LaneCoefficients<W>& c, Lanes (&s)[4], Lanes v)
{
    const Lanes rest =
        c.stage[3] * (c.stage[2] * (c.stage[1] * (c.hold[0] * s[0]) + c.hold[1] * s[1]) + c.hold[2] * s[2]) +
        c.hold[3] * s[3];
    const Lanes y4 = c.through * v + rest;
    for (int n = 0; n < 3; ++n)
        v = onePole(v, s[n], c.stage[n]);
    s[3] = flushTinyLanesOnChain((y4 + y4) - s[3]);
    return y4;
}

// The drive stage of every lane.
template <int W, typename Lanes = LanesOf<W>>
VELMORAN_INLINE Lanes driveLanes(const LaneCoefficients<W>& c, Lanes x)
{
    return saturate(c.driveGain * x) / c.driveDiv;
}

// The filter type (all but the comb, which the caller runs lane by lane) and warmth of every lane,
// from the driven input K; or warmth alone on `out` for the comb and for no type.
template <int W, typename Lanes = LanesOf<W>>
VELMORAN_INLINE Lanes filterLanes(std::optional<FilterType> type, const LaneCoefficients<W>& c, LaneState<W>& f,
                                  Lanes K, Lanes out)
{
    if (type)
        switch (*type)
        {
            case FilterType::ladder:
            {
                out = c.outGain * ladderStages(c, f.s, saturate(K - c.feedback * f.s[3]));
                break;
            }
            case FilterType::diode:
            {
                // The slow average of s3 is removed from the feedback.
                f.dc = flushTinyLanes(f.dc + (f.s[3] - f.dc) * 0.004f);
                // The stages in series: under its feedback the shorter form's rounding would grow.
                Lanes y = saturate(1.3f * (K - c.feedback * (f.s[3] - f.dc)));
                for (int n = 0; n < 4; ++n)
                    y = onePole(y, f.s[n], c.stage[n]);
                out = c.outGain * y;
                break;
            }
            case FilterType::scream:
            case FilterType::sweep:
            {
                // Two-pole state-variable filter in trapezoidal form; s0 band integrator, s1 low
                // integrator. The saturating type returns the saturated low-pass, the other the band-pass.
                const bool saturating = *type == FilterType::scream;
                const Lanes e = K - f.s[1];
                const Lanes band = c.a1 * f.s[0] + c.a2 * e;
                const Lanes low = f.s[1] + c.a2 * f.s[0] + c.a3 * e;
                f.s[0] = flushTinyLanes(2.0f * (saturating ? saturate(band) : band) - f.s[0]);
                f.s[1] = flushTinyLanes(2.0f * low - f.s[1]);
                out = saturating ? saturate(1.2f * low) : 1.3f * band;
                break;
            }
            case FilterType::comb: break;
        }

    // Warmth: two one-pole low-passes.
    f.w1 = flushTinyLanes(out + (f.w1 - out) * c.warmth);
    f.w2 = flushTinyLanes(f.w1 + (f.w2 - f.w1) * c.warmth);
    return f.w2;
}

// A run's filter type as a constant: one of the types, or none (the drive and warmth stages alone).
template <FilterType Type>
struct RunType
{
    static constexpr std::optional<FilterType> type = Type;
};
struct RunWithoutType
{
    static constexpr std::optional<FilterType> type = std::nullopt;
};

// Calls visit with the filter type as a constant, so that a loop over samples is built for the one
// type it runs.
template <typename Visit>
VELMORAN_INLINE void withFilterType(std::optional<FilterType> type, Visit visit)
{
    if (!type)
        return visit(RunWithoutType{});
    switch (*type)
    {
        case FilterType::ladder: return visit(RunType<FilterType::ladder>{});
        case FilterType::diode: return visit(RunType<FilterType::diode>{});
        case FilterType::scream: return visit(RunType<FilterType::scream>{});
        case FilterType::sweep: return visit(RunType<FilterType::sweep>{});
        case FilterType::comb: return visit(RunType<FilterType::comb>{});
    }
}

// Between the chunks' signals (voice k's channels in chunks[k].left and .right) and the lanes
// (voice k's in lanes 2k and 2k + 1 of signal[i]), for `blocks` blocks of `square` samples, one
// square of samples by lanes at a time. Into the lanes (In) every sample past a voice's end, and
// every lane of a voice beyond the count, becomes 0; back out, whole blocks are written.
template <int Squares, bool In>
VELMORAN_INLINE void transposeChunks(VoiceChunk* chunks, int count, float (*signal)[Squares * square], int blocks)
{
    using Lanes = LanesOf<square>;
    using Ints = Simd<square>::Int;
    Ints sample;
    for (int t = 0; t < square; ++t)
        sample[t] = t;
    for (int b = 0; b < blocks; ++b)
    {
        const int at = b * square;
        for (int v = 0; v < Squares; ++v)
        {
            Lanes rows[square];
            if (In)
                for (int r = 0; r < square; ++r)
                {
                    const int k = (v * square + r) / 2;
                    rows[r] = Lanes{};
                    if (k < count)
                    {
                        const Lanes x = simd::load<Lanes>((r % 2 == 0 ? chunks[k].left : chunks[k].right) + at);
                        rows[r] = at + sample < chunks[k].length ? x : Lanes{};
                    }
                }
            else
                for (int t = 0; t < square; ++t)
                    rows[t] = simd::load<Lanes>(signal[at + t] + v * square);
            simd::transpose<Lanes>(rows);  // the form for any width: this runs without AVX2 too
            if (In)
                for (int t = 0; t < square; ++t)
                    simd::store(signal[at + t] + v * square, rows[t]);
            else
                for (int r = 0; r < square; ++r)
                {
                    const int k = (v * square + r) / 2;
                    if (k < count)
                        simd::store((r % 2 == 0 ? chunks[k].left : chunks[k].right) + at, rows[r]);
                }
        }
    }
}

// Voice k's channels sit in lanes 2k and 2k + 1; the other lanes hold zeros.
template <int W, int Vectors>
VELMORAN_INLINE void loadStates(Voice* const* voices, int count, LaneState<W>* state)
{
    FilterLanes lanes = {};
    for (int k = 0; k < count; ++k)
        voices[k]->filterView().state.loadInto(lanes, 2 * k);
    for (int v = 0; v < Vectors; ++v)
        state[v] = LaneState<W>::load(lanes, v);
}

// Voice k's channels back from its lanes.
template <int W>
VELMORAN_INLINE void storeState(Voice& voice, int k, const LaneState<W>* state)
{
    FilterLanes lanes;
    const int v = (2 * k) / W;
    state[v].store(lanes, v);
    voice.filterView().state.storeFrom(lanes, 2 * k);
}

// The samples of a chunk where the lanes change: bit k of at[i] is set where voice k's
// modulation ticks (new coefficients) or where it ends (its state is handed back).
struct ChunkChanges
{
    uint8_t at[VoiceChunk::maxLength + 1] = {};
    int length = 0;  // the longest chunk's

    VELMORAN_INLINE ChunkChanges(const VoiceChunk* chunks, int count)
    {
        for (int k = 0; k < count; ++k)
        {
            for (int s = 1; s < chunks[k].segments; ++s)
                at[chunks[k].filter[s].start] |= static_cast<uint8_t>(1u << k);
            at[chunks[k].length] |= static_cast<uint8_t>(1u << k);
            length = std::max(length, chunks[k].length);
        }
    }

    // The first sample after i where something changes, or the length.
    VELMORAN_INLINE int runEnd(int i) const
    {
        int end = i + 1;
        while (end < length && at[end] == 0)
            ++end;
        return end;
    }
};

// The voices whose filters run side by side over their chunks on Vectors vectors of W lanes, with
// the coefficients of their lanes, set again where a voice's modulation ticked.
template <int W, int Vectors>
struct ChunkVoices
{
    Voice* const* voices;
    VoiceChunk* chunks;
    int count;
    std::optional<FilterType> type;
    FilterCoefficients<W * Vectors> coefficients;
    float warmth[SynthEngine::numVoices];
    int next[SynthEngine::numVoices];  // each voice's next filter inputs
    unsigned playing;                  // bit k set while voice k has samples left

    VELMORAN_INLINE ChunkVoices(Voice* const* v, VoiceChunk* c, int n, const Patch& patch,
                                std::optional<FilterType> filterType)
        : voices(v), chunks(c), count(n), type(filterType), playing((1u << n) - 1u)
    {
        // Every lane starts from voice 0's values, so that unused lanes compute harmless numbers.
        for (int k = 0; k < count; ++k)
        {
            const VoiceFilterView view = voices[k]->filterView();
            warmth[k] = view.state.warmthCoefficient(patch.warmth, view.sampleRate);
        }
        for (int lane = 0; lane < coefficients.lanes; lane += 2)
        {
            const int k = lane / 2 < count ? lane / 2 : 0;
            coefficients.set(lane, type, chunks[k].filter[0], voices[k]->filterView().sampleRate, warmth[k]);
        }
        for (int k = 0; k < count; ++k)
            next[k] = 1;
    }

    // The coefficients as vectors.
    VELMORAN_INLINE void load(LaneCoefficients<W> (&c)[Vectors]) const
    {
        for (int v = 0; v < Vectors; ++v)
            c[v] = LaneCoefficients<W>::load(coefficients, v);
    }

    // At sample i, for the voices whose bits `which` holds: new coefficients where a voice's
    // modulation ticked, its state handed back where it ended.
    VELMORAN_INLINE void change(int i, unsigned which, const LaneState<W>* state)
    {
        for (int k = 0; k < count; ++k)
        {
            if ((which >> k & 1u) == 0)
                continue;
            if (i == chunks[k].length)
            {
                storeState<W>(*voices[k], k, state);
                playing &= ~(1u << k);
            }
            else
                coefficients.set(2 * k, type, chunks[k].filter[next[k]++], voices[k]->filterView().sampleRate,
                                 warmth[k]);
        }
    }

    // The comb line of each channel of vector v on the driven input K, lane by lane, for the voices
    // still playing; the other lanes keep K.
    VELMORAN_INLINE LanesOf<W> comb(int v, LanesOf<W> K) const
    {
        LanesOf<W> out = K;
        for (int lane = 0; lane < W; ++lane)
        {
            const int k = (v * W + lane) / 2;
            if (k < count && (playing >> k & 1u))
                out[lane] = voices[k]->filterView().state.comb(lane & 1, K[lane], coefficients.combGain[v * W + lane],
                                                               coefficients.combDelays[v * W + lane]);
        }
        return out;
    }
};

// The drive stage, which keeps no state, on samples i to end - 1 of every lane, in place.
template <int W, int Vectors>
VELMORAN_INLINE void driveRun(const LaneCoefficients<W> (&c)[Vectors], float (*signal)[W * Vectors], int i, int end)
{
    for (int j = i; j < end; ++j)
        for (int v = 0; v < Vectors; ++v)
            simd::store(signal[j] + v * W, driveLanes(c[v], simd::load<LanesOf<W>>(signal[j] + v * W)));
}

// The filter type and warmth, sample by sample, on samples i to end - 1 of every lane, in place.
template <typename Run, int W, int Vectors>
VELMORAN_INLINE void filterRun(const ChunkVoices<W, Vectors>& side, const LaneCoefficients<W> (&c)[Vectors],
                               LaneState<W> (&state)[Vectors], float (*signal)[W * Vectors], int i, int end)
{
    for (; i < end; ++i)
        for (int v = 0; v < Vectors; ++v)
        {
            float* x = signal[i] + v * W;
            const LanesOf<W> K = simd::load<LanesOf<W>>(x);
            const LanesOf<W> out = Run::type == FilterType::comb ? side.comb(v, K) : K;
            simd::store(x, filterLanes(Run::type, c[v], state[v], K, out));
        }
}

// The filters of `count` voices over their chunks, on Vectors vectors of W lanes: W x Vectors / 2
// voices at most.
template <int W, int Vectors>
VELMORAN_INLINE void filterChunks(Voice* const* voices, VoiceChunk* chunks, int count, const Patch& patch,
                                  std::optional<FilterType> type)
{
    constexpr int lanes = W * Vectors;
    ChunkVoices<W, Vectors> side(voices, chunks, count, patch, type);
    const ChunkChanges changes(chunks, count);

    // The signals lane by lane, sample by sample (0 where a voice has ended), filtered in place.
    alignas(64) float signal[VoiceChunk::maxLength][lanes];
    const int blocks = (changes.length + square - 1) / square;
    transposeChunks<lanes / square, true>(chunks, count, signal, blocks);

    LaneState<W> state[Vectors];
    loadStates<W, Vectors>(voices, count, state);
    LaneCoefficients<W> c[Vectors];
    side.load(c);

    // Run by run between the samples where something changes.
    for (int i = 0;;)
    {
        if (changes.at[i] != 0)
        {
            side.change(i, changes.at[i], state);
            side.load(c);
        }
        if (i == changes.length)
            break;
        const int end = changes.runEnd(i);
        driveRun<W, Vectors>(c, signal, i, end);
        withFilterType(side.type, [&](auto run) { filterRun<decltype(run)>(side, c, state, signal, i, end); });
        i = end;
    }

    transposeChunks<lanes / square, false>(chunks, count, signal, blocks);
}

template <int Vectors>
void filterChunksPortable(Voice* const* voices, VoiceChunk* chunks, int count, const Patch& patch,
                          std::optional<FilterType> type)
{
    filterChunks<square, Vectors>(voices, chunks, count, patch, type);
}

template <int Vectors>
VELMORAN_TARGET_AVX2 void filterChunksWide(Voice* const* voices, VoiceChunk* chunks, int count, const Patch& patch,
                                           std::optional<FilterType> type)
{
    filterChunks<square, Vectors>(voices, chunks, count, patch, type);
}

// Every channel of eight voices on one vector.
VELMORAN_TARGET_AVX512 void filterChunksExtraWide(Voice* const* voices, VoiceChunk* chunks, int count,
                                                  const Patch& patch, std::optional<FilterType> type)
{
    filterChunks<2 * square, 1>(voices, chunks, count, patch, type);
}
}

void filterVoiceChunks(Voice* const* voices, VoiceChunk* chunks, int count, const Patch& patch,
                       VectorWidth vectorWidth)
{
    filterVoiceChunks(voices, chunks, count, patch, patch.filterType, vectorWidth);
}

void filterVoiceChunks(Voice* const* voices, VoiceChunk* chunks, int count, const Patch& patch,
                       std::optional<FilterType> type, VectorWidth vectorWidth)
{
    if (count <= 0)
        return;
    count = std::min(count, SynthEngine::numVoices);
    // Up to four voices fill one vector of eight lanes.
    const bool oneVector = count <= square / 2;
    byVectorWidth(
        vectorWidth,
        [&] { (oneVector ? filterChunksPortable<1> : filterChunksPortable<2>)(voices, chunks, count, patch, type); },
        [&] { (oneVector ? filterChunksWide<1> : filterChunksWide<2>)(voices, chunks, count, patch, type); },
        [&] {
            if (oneVector)
                filterChunksWide<1>(voices, chunks, count, patch, type);
            else
                filterChunksExtraWide(voices, chunks, count, patch, type);
        });
}
