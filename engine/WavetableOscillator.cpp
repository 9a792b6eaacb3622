#include "Voice.h"
#include "Bits.h"
#include "Random.h"
#include "SimdLanes.h"
#include "VectorWidth.h"
#include "WavetableOscillator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

// One wavetable oscillator: up to eight detuned unison copies, a phase or sample warp, two
// crossfaded frames and a band-limited level per copy.
//
// Everything that depends only on the inputs (tuning, detune ratios, pan gains, frame weights,
// phase steps, read offsets, warp coefficients) lives in an OscillatorCache and is rebuilt when an
// input changes. A run of samples of one frequency renders in three stages:
//  1. the phases, sample after sample, all copies of a sample side by side;
//  2. the warps and table reads of every (sample, copy) pair, one vector of lanes after another,
//     so that one copy fills the lanes with consecutive samples and eight copies fill them with
//     one sample each (or two, on sixteen lanes);
//  3. the sums over the copies of each sample, in copy order, with several samples per vector.
// Stages 2 and 3, the warps included, are written once over Simd<N> and instantiated for four
// lanes (SSE2), eight (AVX2) and sixteen (AVX-512, for eight copies), the wider chosen at run
// time. Every operation is the one the description names, in its order, except the sine of "Vik"
// and the power of "Böj", which are polynomial approximations within a few units in the last
// place of the library's functions.

// The settings are compared as raw words: the unison fields and the tuning fields are each four
// 32-bit numbers in a row.
static_assert(sizeof(int) == 4 && sizeof(float) == 4, "32-bit settings fields");
static_assert(offsetof(OscSettings, semi) == offsetof(OscSettings, oct) + 4
                  && offsetof(OscSettings, fine) == offsetof(OscSettings, oct) + 8
                  && offsetof(OscSettings, detune) == offsetof(OscSettings, uni) + 4
                  && offsetof(OscSettings, blend) == offsetof(OscSettings, uni) + 8
                  && offsetof(OscSettings, width) == offsetof(OscSettings, uni) + 12,
              "OscSettings layout");

namespace
{
// Phase steps are bounded so that a phase can never overflow, however high the pitch; the
// bound (2^64 cycles per sample) lies far beyond any frequency that modulation can reach.
constexpr float maxIncrement = 18446744073709551616.0f;

// Clamp to 0..1, NaN to 0: the range modulation delivers, enforced so odd inputs stay harmless.
float clampUnit(float x)
{
    return x > 1.0f ? 1.0f : (x > 0.0f ? x : 0.0f);
}

// ---- The warp modes ----
// Each warp is one type: its coefficients from the amount a (0-1) and its rule on a vector of
// phases p (phase warps) or samples s (sample warps). The stored unison phase is never warped.

struct WarpCoefficients
{
    float a = 0.0f;
    float b = 0.0f;
    float mip = 1.0f;  // g of the level choice
};

// The coefficients as lanes, with the FM shift of the run. Unless AnyPhase, every phase lies in
// [0, 1) and the warps' floors see values of a few cycles at most.
template <typename F, bool AnyPhase>
struct WarpLanes
{
    static constexpr bool anyPhase = AnyPhase;
    F a, b, shift;

    VELMORAN_INLINE F floor(F q) const { return AnyPhase ? simd::floorOf(q) : simd::floorSmall(q); }
};

// "Ingen"; also the base of the others: what a warp does not act on passes unchanged. A phase warp
// with a long chain of operations may split it in two (twoPass): first(p) gives an intermediate
// value of every lane, second(p, first(p)) the warped phase, and phase(p) is the two in turn.
// Each runs in a pass of its own over a run, so the processor overlaps more of its iterations.
// warpsPhase and warpsSample say which of the two a warp acts on; the passes of the other are skipped.
struct NoWarp
{
    static constexpr bool warpsPhase = false;
    static constexpr bool warpsSample = false;
    static constexpr bool twoPass = false;

    static WarpCoefficients coefficients(float) { return {}; }

    template <typename F, typename W>
    static VELMORAN_INLINE F phase(F p, const W&)
    {
        return p;
    }

    template <typename F, typename W>
    static VELMORAN_INLINE F sample(F s, const W&)
    {
        return s;
    }
};

// "Böj": e = 1 + 3 (0.95 a); p < 0.5: 0.5 (2p)^e, else 1 - 0.5 ((1 - p) 2)^e. A phase beyond one
// cycle first drops its whole cycles, since a negative base has no fractional power. The power
// is 2^(e log2 x) with x = 2p or (1 - p) 2, whichever is the smaller (the same numbers): the
// first pass gives e log2 x, the second the power and the warped phase.
struct BendWarp : NoWarp
{
    static constexpr bool warpsPhase = true;
    static constexpr bool twoPass = true;

    static WarpCoefficients coefficients(float a) { return { 1.0f + 3.0f * (0.95f * a), 0.0f, 1.0f }; }

    template <typename F, typename W>
    static VELMORAN_INLINE F withinACycle(F p, const W& w)
    {
        return W::anyPhase ? (((p >= 0.0f) & (p <= 1.0f)) ? p : p - w.floor(p)) : p;
    }

    template <typename F, typename W>
    static VELMORAN_INLINE F first(F p, const W& w)
    {
        p = withinACycle(p, w);
        const F rest = 1.0f - p;
        return w.a * simd::log2Of((p < rest ? p : rest) * 2.0f);
    }

    template <typename F, typename W>
    static VELMORAN_INLINE F second(F p, F y, const W& w)
    {
        const F power = simd::exp2Of(y);
        return withinACycle(p, w) < 0.5f ? 0.5f * power : 1.0f - 0.5f * power;
    }

    template <typename F, typename W>
    static VELMORAN_INLINE F phase(F p, const W& w)
    {
        return second(p, first(p, w), w);
    }
};

// "Sync": q = (1 + 7a) p; p = q - floor(q); levels chosen for (1 + 7a) F.
struct SyncWarp : NoWarp
{
    static constexpr bool warpsPhase = true;
    static WarpCoefficients coefficients(float a)
    {
        const float g = 1.0f + 7.0f * a;
        return { g, 0.0f, g };
    }

    template <typename F, typename W>
    static VELMORAN_INLINE F phase(F p, const W& w)
    {
        // With every phase within a cycle q is never negative, and its floor is its whole part.
        const F q = w.a * p;
        return q - (W::anyPhase ? w.floor(q) : simd::truncSmall(q));
    }
};

// "Spegel": t = 2p below the middle, else 2 - 2p; p = (0.5 + 0.5 (1 - a)) t + 0.25 a.
struct MirrorWarp : NoWarp
{
    static constexpr bool warpsPhase = true;
    static WarpCoefficients coefficients(float a) { return { 0.5f + 0.5f * (1.0f - a), 0.25f * a, 1.0f }; }

    template <typename F, typename W>
    static VELMORAN_INLINE F phase(F p, const W& w)
    {
        const F t = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
        return w.a * t + w.b;
    }
};

// "FM" (oscillator A only): q = p + 0.3 a x fmSource; p = q - floor(q).
struct FmWarp : NoWarp
{
    static constexpr bool warpsPhase = true;
    static WarpCoefficients coefficients(float a) { return { 0.3f * a, 0.0f, 1.0f }; }

    template <typename F, typename W>
    static VELMORAN_INLINE F phase(F p, const W& w)
    {
        const F q = p + w.shift;
        return q - w.floor(q);
    }
};

// "Vik": s = sin(1.57 (1 + 4a) s).
struct FoldWarp : NoWarp
{
    static constexpr bool warpsSample = true;
    static WarpCoefficients coefficients(float a) { return { 1.57f * (1.0f + 4.0f * a), 0.0f, 1.0f }; }

    template <typename F, typename W>
    static VELMORAN_INLINE F sample(F s, const W& w)
    {
        return simd::sinOf(w.a * s);
    }
};

// "Kross": S = 2^(8 - 6a); s = round(S s) / S, halves away from zero.
struct CrushWarp : NoWarp
{
    static constexpr bool warpsSample = true;
    static WarpCoefficients coefficients(float a) { return { std::exp2(8.0f - 6.0f * a), 0.0f, 1.0f }; }

    template <typename F, typename W>
    static VELMORAN_INLINE F sample(F s, const W& w)
    {
        return simd::roundOf(w.a * s) / w.a;
    }
};

// Calls visit with the warp type of a mode.
template <typename Visit>
VELMORAN_INLINE void withWarp(WarpMode mode, Visit visit)
{
    switch (mode)
    {
        case WarpMode::bend: return visit(BendWarp{});
        case WarpMode::sync: return visit(SyncWarp{});
        case WarpMode::mirror: return visit(MirrorWarp{});
        case WarpMode::fm: return visit(FmWarp{});
        case WarpMode::fold: return visit(FoldWarp{});
        case WarpMode::crush: return visit(CrushWarp{});
        case WarpMode::none: return visit(NoWarp{});
    }
}

// ---- Values held in the cache ----

// Per-copy detune ratio and pan gains: they follow the unison settings only.
void rebuildUnison(OscillatorCache& c, const OscSettings& osc)
{
    const int n = std::clamp(osc.uni, 1, OscillatorCache::maxCopies);
    c.count = n;
    c.lanes = n == 1 ? 1 : (n == 2 ? 2 : (n <= 4 ? 4 : 8));
    c.rootCount = std::sqrt(static_cast<float>(n));
    for (int i = 0; i < OscillatorCache::maxCopies; ++i)
    {
        c.active[i] = i < n ? -1 : 0;
        if (i >= n)
        {
            c.detune[i] = 1.0f;
            c.gainLeft[i] = 0.0f;
            c.gainRight[i] = 0.0f;
            continue;
        }
        const float h = n == 1 ? 0.0f : 2.0f * static_cast<float>(i) / static_cast<float>(n - 1) - 1.0f;
        c.detune[i] = std::exp2(h * osc.detune * 0.5f / 12.0f);
        const float gain = i == 0 ? 1.0f : osc.blend;
        const float w = h * osc.width;
        c.gainLeft[i] = (1.0f - w) * gain;
        c.gainRight[i] = (1.0f + w) * gain;
    }
}

// The bits of a change mask: bit w stands for word w of OscillatorCache::key.
namespace inputBits
{
constexpr uint32_t unison = 0xFu;
constexpr uint32_t position = 1u << 4;
constexpr uint32_t warpAmount = 1u << 5;
constexpr uint32_t pitch = 1u << 6;
constexpr uint32_t level = 1u << 7;
constexpr uint32_t tuning = 7u << 8 | pitch;  // octave, semitones, fine tune and the pitch
constexpr uint32_t warpMode = 1u << 11;
constexpr uint32_t frequency = 1u << 12;
constexpr uint32_t sampleRate = 1u << 13;
constexpr uint32_t all = 0xFFFFu;
}

// Lane k of the result holds lane k % L of v, for as many lanes as K gives.
template <int L, typename V, int... K>
VELMORAN_INLINE auto repeatLanes(V v, std::integer_sequence<int, K...>)
{
    return __builtin_shufflevector(v, v, (K % L)...);
}

// From the voice frequency, the phase steps of all copies (when steps is set) and their read
// offsets (when reads is set). Each array is written with whole vectors of the width its readers
// load, so that the loads which soon follow take their values straight from these stores.
VELMORAN_INLINE void rebuildFrequency(OscillatorCache& c, float frequency, float sampleRate, bool steps, bool reads)
{
    using F = Simd<OscillatorCache::maxCopies>::Float;
    using I = Simd<OscillatorCache::maxCopies>::Int;
    const float f0 = frequency * c.tuning;
    const I active = simd::load<I>(c.active);
    const F f = f0 * simd::load<F>(c.detune);
    if (steps)
    {
        F inc = f / sampleRate;
        inc = inc == inc ? inc : F{};  // NaN steps become 0
        inc = inc < -maxIncrement ? F{} - maxIncrement : inc;
        inc = inc > maxIncrement ? F{} + maxIncrement : inc;
        inc = active ? inc : F{};
        simd::store(c.increment, inc);
    }
    if (!reads)
        return;
    // Level floor(log2(x)) for x = g x F / 20, from the exponent bits when x is 2 or more, else 0
    // (also for NaN); at most 9.
    const F x = c.mipFactor * f / 20.0f;
    I level = (reinterpret_cast<I>(x) >> 23) - 127;
    level = (x >= 2.0f) & active ? level : I{};
    level = level > Wavetable::numLevels - 1 ? I{} + (Wavetable::numLevels - 1) : level;
    const I offset = level * Wavetable::levelPairStride + c.frameOffset;
    // Lane k reads copy k % lanes: the copies in order, repeated.
    constexpr auto lanes = std::make_integer_sequence<int, OscillatorCache::maxLanes>{};
    switch (c.lanes)
    {
        case 1: return simd::store(c.laneOffset, repeatLanes<1>(offset, lanes));
        case 2: return simd::store(c.laneOffset, repeatLanes<2>(offset, lanes));
        case 4: return simd::store(c.laneOffset, repeatLanes<4>(offset, lanes));
        default: return simd::store(c.laneOffset, repeatLanes<8>(offset, lanes));
    }
}

void rebuildFrequencyNarrow(OscillatorCache& c, float frequency, float sampleRate, bool steps, bool reads)
{
    rebuildFrequency(c, frequency, sampleRate, steps, reads);
}

VELMORAN_TARGET_AVX2 void rebuildFrequencyWide(OscillatorCache& c, float frequency, float sampleRate, bool steps,
                                               bool reads)
{
    rebuildFrequency(c, frequency, sampleRate, steps, reads);
}

VELMORAN_TARGET_AVX512 void rebuildFrequencyExtraWide(OscillatorCache& c, float frequency, float sampleRate,
                                                      bool steps, bool reads)
{
    rebuildFrequency(c, frequency, sampleRate, steps, reads);
}

// Makes again the values that follow the inputs in changed (a mask of inputBits); key is the key
// of this call's inputs.
VELMORAN_NOINLINE void rebuild(OscillatorCache& c, const OscSettings& osc, const float* inputs,
                               WarpMode mode, float frequency, float sampleRate, VectorWidth width,
                               uint32_t changed, const Simd<4>::Int* key)
{
    namespace in = inputBits;
    const float position = inputs[0], warpAmount = inputs[1], pitch = inputs[2], level = inputs[3];
    if (changed & in::unison)
        rebuildUnison(c, osc);
    if (changed & in::tuning)
        c.tuning = std::exp2((osc.fine * 0.01f + osc.semi + pitch) / 12.0f + static_cast<float>(osc.oct));
    if (changed & (in::unison | in::level))
        c.scale = std::min(level, 1.5f) / c.rootCount;

    // The read offsets follow the copies' frequencies, the level choice's factor and the frame.
    bool readsMoved = (changed & (in::unison | in::tuning | in::frequency)) != 0;
    if (changed & (in::warpMode | in::warpAmount))
    {
        c.mode = mode;
        WarpCoefficients w;
        withWarp(mode, [&](auto warp) { w = decltype(warp)::coefficients(clampUnit(warpAmount)); });
        c.warpA = w.a;
        c.warpB = w.b;
        readsMoved = readsMoved || bitsOf(w.mip) != bitsOf(c.mipFactor);
        c.mipFactor = w.mip;
    }
    if (changed & in::position)
    {
        const float x = 31.0f * clampUnit(position);
        const int frame = std::min(static_cast<int>(x), Wavetable::numFrames - 2);
        readsMoved = readsMoved || frame * Wavetable::pairStride != c.frameOffset;
        c.frameOffset = frame * Wavetable::pairStride;
        c.frameMix = x - static_cast<float>(frame);
        c.frameKeep = 1.0f - c.frameMix;
    }

    const bool stepsMoved = (changed & (in::unison | in::tuning | in::frequency | in::sampleRate)) != 0;
    if (stepsMoved || readsMoved)
        byVectorWidth(
            width, [&] { rebuildFrequencyNarrow(c, frequency, sampleRate, stepsMoved, readsMoved); },
            [&] { rebuildFrequencyWide(c, frequency, sampleRate, stepsMoved, readsMoved); },
            [&] { rebuildFrequencyExtraWide(c, frequency, sampleRate, stepsMoved, readsMoved); });

    for (int w = 0; w < OscillatorCache::keyWords / 4; ++w)
        simd::store(reinterpret_cast<int32_t*>(c.key + 4 * w), key[w]);
    c.valid = true;
}

// Brings the cache up to date with the inputs of this call: settings, the modulated inputs
// (position, warp amount, pitch, level), voice frequency and sample rate.
VELMORAN_INLINE void refresh(OscillatorCache& c, const OscSettings& osc, const float* inputs,
                             bool isB, float frequency, float sampleRate, VectorWidth width)
{
    using I = Simd<4>::Int;
    const WarpMode mode = osc.warp == WarpMode::fm && isB ? WarpMode::none : osc.warp;
    const char* settings = reinterpret_cast<const char*>(&osc);
    I key[OscillatorCache::keyWords / 4];
    std::memcpy(&key[0], settings + offsetof(OscSettings, uni), sizeof key[0]);
    std::memcpy(&key[1], inputs, sizeof key[1]);
    std::memcpy(&key[2], settings + offsetof(OscSettings, oct), sizeof key[2]);
    const I lastWord = { 0, 0, 0, -1 };  // the mode in place of the level knob, by a select: no store
    key[2] = lastWord ? simd::splat<I>(static_cast<int32_t>(mode)) : key[2];
    key[3] = I{ static_cast<int32_t>(bitsOf(frequency)), static_cast<int32_t>(bitsOf(sampleRate)), 0, 0 };

    uint32_t changed = inputBits::all;
    if (c.valid)
    {
        changed = 0;
        for (int w = 0; w < OscillatorCache::keyWords / 4; ++w)
        {
            const I held = simd::load<I>(reinterpret_cast<const int32_t*>(c.key + 4 * w));
            changed |= simd::laneBits(key[w] != held) << 4 * w;
        }
    }
    if (changed != 0)
        rebuild(c, osc, inputs, mode, frequency, sampleRate, width, changed, key);
}

// ---- Stage 1: phases ----

// Advances the copies' phases of K oscillators with the same number of lanes L over count samples;
// phase[o][k x L + i] receives copy i's phase of oscillator o at sample k (0 for lanes beyond the
// count, whose stored phases stand still). Vectors of at most N lanes and at least four, the lanes
// past L idle. Every vector of copies is one chain of steps, and the chains take each sample's step
// side by side, so that their latencies overlap. within[o] tells whether every playing copy of
// oscillator o started within [0, 1) and steps by less than a cycle: its phases then stay within it.
template <int N, int L, int K>
VELMORAN_INLINE void advancePhases(const OscillatorCache* const* c, float* const* phases, float* const* phase,
                                   int count, bool* within)
{
    constexpr int W = L < 4 ? 4 : (L < N ? L : N);
    constexpr int blocks = L > W ? L / W : 1;  // vectors per oscillator
    constexpr int chains = K * blocks;
    using F = typename Simd<W>::Float;
    using I = typename Simd<W>::Int;
    F inc[chains], old[chains], wrapAt[chains];
    I active[chains];
    for (int o = 0; o < K; ++o)
    {
        I outside = {};
        for (int b = 0; b < blocks; ++b)
        {
            const int ch = o * blocks + b;
            inc[ch] = simd::load<F>(c[o]->increment + b * W);
            active[ch] = simd::load<I>(c[o]->active + b * W);
            old[ch] = simd::load<F>(phases[o] + b * W);
            outside |= ~((old[ch] >= 0.0f) & (old[ch] < 1.0f) & (inc[ch] >= 0.0f) & (inc[ch] < 1.0f)) & active[ch];
            // The lanes beyond the count step by 0 and never wrap, so they keep their phases.
            wrapAt[ch] = active[ch] ? F{} + 1.0f : F{} + __builtin_inff();
        }
        within[o] = !simd::anyOf(outside);
    }
    for (int k = 0; k < count; ++k)
        for (int ch = 0; ch < chains; ++ch)
        {
            old[ch] = old[ch] + inc[ch];
            simd::wrapOnce(old[ch], wrapAt[ch]);
            const F kept = active[ch] ? old[ch] : F{};
            float* to = phase[ch / blocks] + k * L + (ch % blocks) * W;
            if constexpr (W > L)
                for (int i = 0; i < L; ++i)
                    to[i] = kept[i];
            else
                simd::store(to, kept);
        }
    for (int ch = 0; ch < chains; ++ch)
        simd::store(phases[ch / blocks] + (ch % blocks) * W, old[ch]);
}

template <int N, int K>
VELMORAN_INLINE void advancePhasesOfWidth(const OscillatorCache* const* c, float* const* phases, float* const* phase,
                                          int count, bool* within)
{
    switch (c[0]->lanes)
    {
        case 1: return advancePhases<N, 1, K>(c, phases, phase, count, within);
        case 2: return advancePhases<N, 2, K>(c, phases, phase, count, within);
        case 4: return advancePhases<N, 4, K>(c, phases, phase, count, within);
        default: return advancePhases<N, 8, K>(c, phases, phase, count, within);
    }
}

// ---- Stage 2: warps and table reads ----

// Linear interpolation within frames c and c + 1 at warped phases pw, then their crossfade, in
// two steps that run in passes of their own. locate: the read position of each lane, as the index
// of its four neighbours in the table's frame pairs and the fraction between them. With AnyPhase
// the phases may lie anywhere (the index wraps, NaN reads position 0); otherwise every pw lies in
// [0, 1].
template <bool AnyPhase, typename F>
VELMORAN_INLINE void locate(simd::IntOf<F> offset, F pw, int32_t* index, float* fraction)
{
    using I = simd::IntOf<F>;
    const I wrap = I{} + (Wavetable::frameSize - 1);
    const F u = pw * static_cast<float>(Wavetable::frameSize);
    F whole;
    I j;
    if (AnyPhase)
    {
        // floor(u) modulo 1024, exact for every float: the multiples of 1024 go first.
        whole = simd::floorOf(u);
        const F cycles = simd::floorOf(whole * (1.0f / Wavetable::frameSize));
        j = __builtin_convertvector(whole - cycles * static_cast<float>(Wavetable::frameSize), I) & wrap;
    }
    else
    {
        j = __builtin_convertvector(u, I);
        whole = __builtin_convertvector(j, F);
        j = j & wrap;
    }
    simd::store(fraction, u - whole);
    simd::store(index, offset + j + j);
}

// fetch: a lane's four neighbours, both frames' samples at its index and the next, are one load
// (the frame's last sample is followed by its first).
template <typename F>
VELMORAN_INLINE F fetch(const float* table, const int32_t* index, F fu, F keep, F mix)
{
    F a0, b0, a1, b1;
    simd::gatherQuads(table, reinterpret_cast<const uint32_t*>(index), a0, b0, a1, b1);
    const F a = a0 + (a1 - a0) * fu;
    const F b = b0 + (b1 - b0) * fu;
    return a * keep + b * mix;
}

// Every (sample, copy) pair of a run: warped phase, two frames, sample warp; the values go to
// value[], in the order of phase[]. shift[] holds the FM warp's shift of every pair (read by that
// warp only). items is a multiple of N.
template <int N, typename Warp, bool AnyPhase>
VELMORAN_INLINE void readStage(const OscillatorCache& c, const float* table, const float* shift, const float* phase,
                               float* value, int items)
{
    using F = typename Simd<N>::Float;
    using I = typename Simd<N>::Int;
    WarpLanes<F, AnyPhase> w = { simd::splat<F>(c.warpA), simd::splat<F>(c.warpB), F{} };
    const F keep = simd::splat<F>(c.frameKeep);
    const F mix = simd::splat<F>(c.frameMix);
    // Lanes repeat their copies with this period (4, 8 or 16): a constant when N covers every copy.
    const int period = N >= OscillatorCache::maxCopies ? N : std::max(c.lanes, N);
    // The run in passes, each loop short enough for the processor to overlap many of its
    // iterations: a long phase warp's two halves, the phase warp (or its second half's result)
    // with the read positions, the loads and interpolation, the sample warp.
    alignas(32) float warped[modulationTick * OscillatorCache::maxCopies];
    const float* read = phase;
    if constexpr (Warp::twoPass)
    {
        for (int v = 0; v < items; v += N)
            simd::store(warped + v, Warp::first(simd::load<F>(phase + v), w));
        for (int v = 0; v < items; v += N)
            simd::store(warped + v, Warp::second(simd::load<F>(phase + v), simd::load<F>(warped + v), w));
        read = warped;
    }
    alignas(32) int32_t index[modulationTick * OscillatorCache::maxCopies];
    alignas(32) float fraction[modulationTick * OscillatorCache::maxCopies];
    for (int v = 0; v < items; v += N)
    {
        F p = simd::load<F>(read + v);
        if constexpr (Warp::warpsPhase && !Warp::twoPass)
        {
            if (std::is_same<Warp, FmWarp>::value)
                w.shift = simd::load<F>(shift + v);
            p = Warp::phase(p, w);
        }
        locate<AnyPhase>(simd::load<I>(c.laneOffset + (v & (period - 1))), p, index + v, fraction + v);
    }
    for (int v = 0; v < items; v += N)
        simd::store(value + v, fetch(table, index + v, simd::load<F>(fraction + v), keep, mix));
    if constexpr (Warp::warpsSample)
        for (int v = 0; v < items; v += N)
            simd::store(value + v, Warp::sample(simd::load<F>(value + v), w));
}

template <typename Warp, bool AnyPhase>
void readStageNarrow(const OscillatorCache& c, const float* table, const float* shift, const float* phase,
                     float* value, int items)
{
    readStage<4, Warp, AnyPhase>(c, table, shift, phase, value, items);
}

template <typename Warp, bool AnyPhase>
VELMORAN_TARGET_AVX2 void readStageWide(const OscillatorCache& c, const float* table, const float* shift,
                                        const float* phase, float* value, int items)
{
    readStage<8, Warp, AnyPhase>(c, table, shift, phase, value, items);
}

template <typename Warp, bool AnyPhase>
VELMORAN_TARGET_AVX512 void readStageExtraWide(const OscillatorCache& c, const float* table, const float* shift,
                                               const float* phase, float* value, int items)
{
    readStage<16, Warp, AnyPhase>(c, table, shift, phase, value, items);
}

// ---- Stage 3: sums over the copies ----

// Adds level / sqrt(n) x the copies' pan-weighted sum, taken in copy order, to accLeft[k] and
// accRight[k]. value[] holds L lanes per sample for a whole number of N-sample groups.
template <int N, int L>
VELMORAN_INLINE void sumStage(const OscillatorCache& c, const float* value, float* accLeft, float* accRight,
                              int count)
{
    using F = typename Simd<N>::Float;
    const F scale = simd::splat<F>(c.scale);
    for (int g = 0; g < count; g += N)
    {
        // L vectors of N samples x L lanes, rearranged into one vector per copy over N samples.
        F copy[L];
        if constexpr (L >= N)
        {
            // N x N squares of N samples by N copies, transposed.
            constexpr int squares = L / N;
            for (int b = 0; b < squares; ++b)
            {
                F(&square)[N] = *reinterpret_cast<F(*)[N]>(copy + b * N);
                for (int k = 0; k < N; ++k)
                    square[k] = simd::load<F>(value + g * L + (k * squares + b) * N);
                simd::transpose(square);
            }
        }
        else
        {
            // Several samples per vector.
            for (int j = 0; j < L; ++j)
                copy[j] = simd::load<F>(value + g * L + j * N);
            simd::unshuffle(copy);
        }

        F left = {}, right = {};
        auto addCopies = [&](int copies) {
            for (int i = 0; i < copies; ++i)
            {
                left = left + c.gainLeft[i] * copy[i];
                right = right + c.gainRight[i] * copy[i];
            }
        };
        if (c.count == L)
            addCopies(L);  // unrolled: every lane plays
        else
            addCopies(c.count);
        left = scale * left;
        right = scale * right;
        if (count - g >= N)
        {
            simd::store(accLeft + g, simd::load<F>(accLeft + g) + left);
            simd::store(accRight + g, simd::load<F>(accRight + g) + right);
        }
        else
            for (int k = 0; k < count - g; ++k)
            {
                accLeft[g + k] += left[k];
                accRight[g + k] += right[k];
            }
    }
}

template <int N>
VELMORAN_INLINE void sumStageOfWidth(const OscillatorCache& c, const float* value, float* accLeft, float* accRight,
                                     int count)
{
    switch (c.lanes)
    {
        case 1: return sumStage<N, 1>(c, value, accLeft, accRight, count);
        case 2: return sumStage<N, 2>(c, value, accLeft, accRight, count);
        case 4: return sumStage<N, 4>(c, value, accLeft, accRight, count);
        default: return sumStage<N, 8>(c, value, accLeft, accRight, count);
    }
}

void sumStageNarrow(const OscillatorCache& c, const float* value, float* accLeft, float* accRight, int count)
{
    sumStageOfWidth<4>(c, value, accLeft, accRight, count);
}

template <int K>
void advancePhasesNarrow(const OscillatorCache* const* c, float* const* phases, float* const* phase, int count,
                         bool* within)
{
    advancePhasesOfWidth<4, K>(c, phases, phase, count, within);
}

VELMORAN_TARGET_AVX2 void sumStageWide(const OscillatorCache& c, const float* value, float* accLeft,
                                       float* accRight, int count)
{
    sumStageOfWidth<8>(c, value, accLeft, accRight, count);
}

template <int K>
VELMORAN_TARGET_AVX2 void advancePhasesWide(const OscillatorCache* const* c, float* const* phases, float* const* phase,
                                            int count, bool* within)
{
    advancePhasesOfWidth<8, K>(c, phases, phase, count, within);
}

VELMORAN_TARGET_AVX512 void sumStageExtraWide(const OscillatorCache& c, const float* value, float* accLeft,
                                              float* accRight, int count)
{
    sumStageOfWidth<16>(c, value, accLeft, accRight, count);
}

template <int K>
VELMORAN_TARGET_AVX512 void advancePhasesExtraWide(const OscillatorCache* const* c, float* const* phases,
                                                   float* const* phase, int count, bool* within)
{
    advancePhasesOfWidth<16, K>(c, phases, phase, count, within);
}

// ---- A run ----

// The phases of count samples (at most one modulation tick) of K oscillators with the same number
// of lanes, each from a cache made for its inputs, into phase[o]; within[o] tells whether every
// phase of oscillator o stays within a cycle, so that its reads may take the short path.
template <int K>
void advanceRuns(VectorWidth width, const OscillatorCache* const* c, float* const* phases, float* const* phase,
                 int count, bool* within)
{
    byVectorWidth(
        width, [&] { advancePhasesNarrow<K>(c, phases, phase, count, within); },
        [&] { advancePhasesWide<K>(c, phases, phase, count, within); },
        [&] { advancePhasesExtraWide<K>(c, phases, phase, count, within); });
}

// The rest of a run from its phases: count samples added to accLeft[k] and accRight[k]. fm[k] is
// the FM source at sample k (read by the FM warp only); firstCopy[k], when given, receives copy
// 0's value at sample k. Returns copy 0's value at the last sample.
float finishRun(VectorWidth width, const OscillatorCache& c, const float* table, bool phasesWithin, float* phase,
                const float* fm, float* firstCopy, float* accLeft, float* accRight, int count)
{
    // Sixteen lanes pay only with eight copies a sample; fewer run on eight lanes.
    if (width == VectorWidth::extraWide && c.lanes < OscillatorCache::maxCopies)
        width = VectorWidth::wide;
    const int n = byVectorWidth(width, [] { return 4; }, [] { return 8; }, [] { return 16; });

    alignas(32) float value[modulationTick * OscillatorCache::maxCopies];
    alignas(32) float shift[modulationTick * OscillatorCache::maxCopies];
    const int L = c.lanes;
    const bool anyPhase = !phasesWithin;
    // Whole vectors for the reads; whole groups of n samples for the sums.
    const int items = (count * L + n - 1) / n * n;
    const int groupItems = (count + n - 1) / n * n * L;
    std::fill(phase + count * L, phase + items, 0.0f);
    std::fill(value + items, value + groupItems, 0.0f);
    if (c.mode == WarpMode::fm)
    {
        for (int k = 0; k < count; ++k)
            std::fill(shift + k * L, shift + (k + 1) * L, c.warpA * fm[k]);
        std::fill(shift + count * L, shift + items, 0.0f);
    }

    const float* shifts = c.mode == WarpMode::fm ? shift : nullptr;
    withWarp(c.mode, [&](auto warp) {
        using Warp = decltype(warp);
        const auto read = byVectorWidth(
            width, [&] { return anyPhase ? readStageNarrow<Warp, true> : readStageNarrow<Warp, false>; },
            [&] { return anyPhase ? readStageWide<Warp, true> : readStageWide<Warp, false>; },
            [&] { return anyPhase ? readStageExtraWide<Warp, true> : readStageExtraWide<Warp, false>; });
        read(c, table, shifts, phase, value, items);
    });
    if (firstCopy != nullptr)
        for (int k = 0; k < count; ++k)
            firstCopy[k] = value[k * L];

    byVectorWidth(
        width, [&] { sumStageNarrow(c, value, accLeft, accRight, count); },
        [&] { sumStageWide(c, value, accLeft, accRight, count); },
        [&] { sumStageExtraWide(c, value, accLeft, accRight, count); });
    return value[(count - 1) * L];
}

// The table's frame pairs (the bank's last table where it holds fewer), or nullptr when the bank is
// empty or the table is short.
const float* tableSamples(const WavetableBank& bank, BankTable table)
{
    if (bank.empty())
        return nullptr;
    const auto& pairs = bank[std::min(static_cast<size_t>(choiceIndex(table)), bank.size() - 1)].framePairs;
    return pairs.size() >= static_cast<size_t>(Wavetable::pairsSize) ? pairs.data() : nullptr;
}

// The table an oscillator reads, or nullptr when it is silent.
const float* playingTable(const OscSettings& osc, const WavetableBank& bank, float level)
{
    if (!osc.on || !(level > 0.001f))
        return nullptr;
    return tableSamples(bank, osc.table);
}

// One oscillator's part in a stretch: its settings, table, modulated inputs (position, warp
// amount, pitch, level), phases and cache; fm and firstCopy as for finishRun, over the stretch.
struct OscillatorPart
{
    const OscSettings* osc;
    const float* table;
    const float* inputs;
    float* phases;
    OscillatorCache* cache;
    bool isB;
    const float* fm;
    float* firstCopy;
    float* left;
    float* right;
};

// The end of the run of samples from sample k on (at most a tick of them) whose frequency has sample
// k's bits. A whole tick of one frequency, the usual case, is found four samples at a time.
int runEnd(const float* frequency, int k, int count)
{
    using I = Simd<4>::Int;
    const uint32_t f = bitsOf(frequency[k]);
    if (k == 0 && count == modulationTick)
    {
        const I first = simd::splat<I>(static_cast<int32_t>(f));
        I differs = {};
        for (int j = 0; j < modulationTick; j += 4)
            differs |= simd::load<I>(reinterpret_cast<const int32_t*>(frequency + j)) != first;
        if (!simd::anyOf(differs))
            return count;
    }
    int end = k + 1;
    while (end < count && end - k < modulationTick && bitsOf(frequency[end]) == f)
        ++end;
    return end;
}

// One or two oscillators of a voice over count samples with the voice frequency frequency[k] at
// sample k, in the order given; their other inputs stay the same. Runs of one frequency render
// from one cache each, the phases of every part first, two parts with as many lanes side by side:
// their sample-by-sample steps then overlap.
// Returns copy 0's value at the last sample of the last part.
float renderParts(const OscillatorPart* parts, int partCount, const float* frequency, int count, float sampleRate,
                  VectorWidth width)
{
    float last = 0.0f;
    alignas(32) float phase[2][modulationTick * OscillatorCache::maxCopies];
    bool within[2];
    for (int k = 0; k < count;)
    {
        const int end = runEnd(frequency, k, count);
        const OscillatorCache* caches[2];
        float* stored[2];
        float* run[2];
        for (int p = 0; p < partCount; ++p)
        {
            const OscillatorPart& part = parts[p];
            refresh(*part.cache, *part.osc, part.inputs, part.isB, frequency[k], sampleRate, width);
            caches[p] = part.cache;
            stored[p] = part.phases;
            run[p] = phase[p];
        }
        if (partCount == 2 && caches[0]->lanes == caches[1]->lanes)
            advanceRuns<2>(width, caches, stored, run, end - k, within);
        else
            for (int p = 0; p < partCount; ++p)
                advanceRuns<1>(width, caches + p, stored + p, run + p, end - k, within + p);
        for (int p = 0; p < partCount; ++p)
        {
            const OscillatorPart& part = parts[p];
            last = finishRun(width, *part.cache, part.table, within[p], phase[p],
                             part.fm == nullptr ? nullptr : part.fm + k,
                             part.firstCopy == nullptr ? nullptr : part.firstCopy + k, part.left + k, part.right + k,
                             end - k);
        }
        k = end;
    }
    return last;
}

// An oscillator's output held back over a stretch, to be added after another's.
struct HeldOutput
{
    float left[modulationTick];
    float right[modulationTick];

    // Has the part add its output of count samples here, from 0, instead.
    void capture(OscillatorPart& part, int count)
    {
        std::fill(left, left + count, 0.0f);
        std::fill(right, right + count, 0.0f);
        part.left = left;
        part.right = right;
    }

    void addTo(float* accLeft, float* accRight, int count) const
    {
        for (int k = 0; k < count; ++k)
        {
            accLeft[k] += left[k];
            accRight[k] += right[k];
        }
    }
};
}

void OscillatorState::randomizePhases(uint32_t& rngState)
{
    for (int u = 0; u < OscillatorCache::maxCopies; ++u)
    {
        phasesA[u] = nextUnit(rngState);
        phasesB[u] = nextUnit(rngState);
    }
}

// When A's FM warp hears B, B runs first: A hears B's first copy of the sample before, run by run,
// and B's output is held and added after A's, the order in which the voice sums them.
void OscillatorState::render(const Patch& patch, const WavetableBank& bank, const float* destValue,
                             float sampleRate, VectorWidth width, const float* frequency, float* accLeft,
                             float* accRight, int count)
{
    const float* tableA = playingTable(patch.oscA, bank, destValue[modDest::aLevel]);
    const float* tableB = playingTable(patch.oscB, bank, destValue[modDest::bLevel]);
    const bool aUsesFm = tableA != nullptr && patch.oscA.warp == WarpMode::fm;
    const bool aHearsB = aUsesFm && tableB != nullptr;
    for (int start = 0; start < count; start += modulationTick)
    {
        const int n = std::min(count - start, modulationTick);
        float fm[modulationTick + 1];
        HeldOutput heldB;
        OscillatorPart a = { &patch.oscA, tableA, destValue + modDest::aPosition, phasesA, &cache[0], false,
                             fm, nullptr, accLeft + start, accRight + start };
        OscillatorPart b = { &patch.oscB, tableB, destValue + modDest::bPosition, phasesB, &cache[1], true,
                             nullptr, nullptr, accLeft + start, accRight + start };
        OscillatorPart parts[2];
        int partCount = 0;
        if (aHearsB)
        {
            fm[0] = fmSource;
            b.firstCopy = fm + 1;
            heldB.capture(b, n);
            parts[partCount++] = b;
        }
        else if (aUsesFm)
            std::fill(fm, fm + n, fmSource);  // B silent: the value it stored last
        if (tableA != nullptr)
            parts[partCount++] = a;
        if (tableB != nullptr && !aHearsB)
            parts[partCount++] = b;
        if (partCount == 0)
            continue;
        const float last = renderParts(parts, partCount, frequency + start, n, sampleRate, width);
        if (aHearsB)
        {
            heldB.addTo(accLeft + start, accRight + start, n);
            fmSource = fm[n];
        }
        else if (tableB != nullptr)
            fmSource = last;
    }
}
