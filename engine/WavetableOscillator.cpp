#include "Voice.h"
#include "WavetableOscillator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

// One sample of one wavetable oscillator: up to eight detuned unison copies, a phase or sample
// warp, two crossfaded frames and a band-limited level per copy.
//
// Everything that depends only on the inputs (tuning, detune ratios, pan gains, frame weights,
// phase steps, read offsets) lives in an OscillatorCache and is rebuilt when an input changes.
// Per sample there are three paths with the same arithmetic: eight copies per AVX2 vector (chosen
// at run time), four per SSE2 vector, and a scalar loop. The vector paths run while every phase
// stays within one cycle; the scalar path takes the rest (steps of a cycle or more, odd phases).
// The voice renders a run of samples per call (up to one modulation tick), so the cache check, the
// path choice and the vector constants are settled once per run.

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELMORAN_OSCILLATOR_SSE2 1
#endif

// GCC and Clang compile single functions for AVX2 without changing the build's target.
#if defined(VELMORAN_OSCILLATOR_SSE2) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define VELMORAN_OSCILLATOR_AVX2 1
#define VELMORAN_TARGET_AVX2 __attribute__((target("avx2")))
#endif

#if defined(__GNUC__)
#define VELMORAN_NOINLINE __attribute__((noinline))
#define VELMORAN_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define VELMORAN_NOINLINE
#define VELMORAN_ALWAYS_INLINE inline
#endif

// The settings are compared as raw words: their first twelve fields are 32-bit numbers.
static_assert(sizeof(int) == 4 && sizeof(float) == 4, "32-bit settings fields");
static_assert(offsetof(OscSettings, on) == OscillatorCache::settingsWords * 4, "OscSettings layout");
static_assert(Wavetable::levelSize == 1 << 15, "level offsets are formed by a shift");

namespace
{
enum WarpMode
{
    warpNone = 0,
    warpBend = 1,    // "Böj"
    warpSync = 2,    // "Sync"
    warpMirror = 3,  // "Spegel"
    warpFm = 4,      // "FM"
    warpFold = 5,    // "Vik"
    warpCrush = 6,   // "Kross"
};

// Phase steps are bounded so that a phase can never overflow, however high the pitch; the
// bound (2^64 cycles per sample) lies far beyond any frequency that modulation can reach.
constexpr float maxIncrement = 18446744073709551616.0f;

uint32_t bitsOf(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Clamp to 0..1, NaN to 0: the range modulation delivers, enforced so odd inputs stay harmless.
float clampUnit(float x)
{
    return x > 1.0f ? 1.0f : (x > 0.0f ? x : 0.0f);
}

// ---- Values held in the cache ----

// Per-copy detune ratio and pan gains: they follow the unison settings only.
void rebuildUnison(OscillatorCache& c, const OscSettings& osc)
{
    const int n = std::clamp(osc.uni, 1, OscillatorCache::maxCopies);
    c.count = n;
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

void rebuildInputs(OscillatorCache& c, const OscSettings& osc, float position, float warpAmount, float pitch,
                   float level, bool isB)
{
    const uint32_t unison[4] = { static_cast<uint32_t>(osc.uni), bitsOf(osc.detune), bitsOf(osc.blend),
                                 bitsOf(osc.width) };
    if (!c.unisonValid || std::memcmp(c.unisonKey, unison, sizeof unison) != 0)
    {
        rebuildUnison(c, osc);
        std::memcpy(c.unisonKey, unison, sizeof unison);
        c.unisonValid = true;
    }

    int mode = (osc.warp >= warpBend && osc.warp <= warpCrush) ? osc.warp : warpNone;
    if (mode == warpFm && isB)
        mode = warpNone;
    c.mode = mode;

    const float x = 31.0f * clampUnit(position);
    const int frame = std::min(static_cast<int>(x), Wavetable::numFrames - 2);
    c.frameOffset = frame * Wavetable::frameSize;
    c.frameMix = x - static_cast<float>(frame);
    c.frameKeep = 1.0f - c.frameMix;

    c.tuning = std::exp2((osc.fine * 0.01f + osc.semi + pitch) / 12.0f + static_cast<float>(osc.oct));
    c.scale = std::min(level, 1.5f) / std::sqrt(static_cast<float>(c.count));

    const float a = clampUnit(warpAmount);
    c.mipFactor = 1.0f;
    c.warpA = 0.0f;
    c.warpB = 0.0f;
    switch (mode)
    {
        case warpBend: c.warpA = 1.0f + 3.0f * (0.95f * a); break;
        case warpSync: c.warpA = c.mipFactor = 1.0f + 7.0f * a; break;
        case warpMirror:
            c.warpA = 0.5f + 0.5f * (1.0f - a);
            c.warpB = 0.25f * a;
            break;
        case warpFm: c.warpA = 0.3f * a; break;
        case warpFold: c.warpA = 1.57f * (1.0f + 4.0f * a); break;
        case warpCrush: c.warpA = std::exp2(8.0f - 6.0f * a); break;
        default: break;
    }
}

#ifdef VELMORAN_OSCILLATOR_SSE2
// Phase steps and read offsets of all copies from the voice frequency, four copies at a time.
void rebuildFrequency(OscillatorCache& c, float frequency, float sampleRate)
{
    const __m128 f0 = _mm_set1_ps(frequency * c.tuning);
    const __m128 rate = _mm_set1_ps(sampleRate);
    const __m128 limit = _mm_set1_ps(maxIncrement);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128i top = _mm_set1_epi32(Wavetable::numLevels - 1);
    __m128 outside = zero;
    for (int v = 0; v < OscillatorCache::maxCopies; v += 4)
    {
        const __m128 active = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(c.active + v)));
        const __m128 f = _mm_mul_ps(f0, _mm_load_ps(c.detune + v));
        __m128 inc = _mm_div_ps(f, rate);
        inc = _mm_and_ps(inc, _mm_cmpord_ps(inc, inc));  // NaN steps become 0
        inc = _mm_and_ps(_mm_min_ps(_mm_max_ps(inc, _mm_sub_ps(zero, limit)), limit), active);
        _mm_store_ps(c.increment + v, inc);
        const __m128 inside = _mm_and_ps(_mm_cmpge_ps(inc, zero), _mm_cmplt_ps(inc, one));
        outside = _mm_or_ps(outside, _mm_andnot_ps(inside, active));

        // Level floor(log2(x)) for x = g x F / 20, from the exponent bits when x is 2 or more,
        // else 0 (also for NaN); at most 9.
        const __m128 x = _mm_div_ps(_mm_mul_ps(_mm_set1_ps(c.mipFactor), f), _mm_set1_ps(20.0f));
        __m128i level = _mm_sub_epi32(_mm_srli_epi32(_mm_castps_si128(x), 23), _mm_set1_epi32(127));
        level = _mm_and_si128(level, _mm_castps_si128(_mm_and_ps(_mm_cmpge_ps(x, _mm_set1_ps(2.0f)), active)));
        const __m128i above = _mm_cmpgt_epi32(level, top);
        level = _mm_or_si128(_mm_and_si128(above, top), _mm_andnot_si128(above, level));
        _mm_store_si128(reinterpret_cast<__m128i*>(c.readOffset + v),
                        _mm_add_epi32(_mm_slli_epi32(level, 15), _mm_set1_epi32(c.frameOffset)));
    }
    c.fastPath = _mm_movemask_ps(outside) == 0;
}
#else
float boundedIncrement(float x)
{
    if (x > maxIncrement)
        return maxIncrement;
    if (x < -maxIncrement)
        return -maxIncrement;
    return x == x ? x : 0.0f;
}

// floor(log2(max(x, 1))), at most 9, taken from the exponent bits; NaN gives 0.
int mipLevel(float x)
{
    if (!(x >= 2.0f))
        return 0;
    const int e = static_cast<int>(bitsOf(x) >> 23) - 127;
    return e < Wavetable::numLevels - 1 ? e : Wavetable::numLevels - 1;
}

void rebuildFrequency(OscillatorCache& c, float frequency, float sampleRate)
{
    const float f0 = frequency * c.tuning;
    for (int i = 0; i < OscillatorCache::maxCopies; ++i)
    {
        if (i >= c.count)
        {
            c.increment[i] = 0.0f;
            c.readOffset[i] = c.frameOffset;
            continue;
        }
        const float f = f0 * c.detune[i];
        c.increment[i] = boundedIncrement(f / sampleRate);
        c.readOffset[i] = mipLevel(c.mipFactor * f / 20.0f) * Wavetable::levelSize + c.frameOffset;
    }
    c.fastPath = false;
}
#endif

// Brings the cache up to date with the inputs of this call; kept out of line so the per-sample
// path stays small.
VELMORAN_NOINLINE void update(OscillatorCache& c, const OscSettings& osc, float position, float warpAmount,
                              float pitch, float level, bool isB, float frequency, float sampleRate)
{
    const uint32_t modulation[4] = { bitsOf(position), bitsOf(warpAmount), bitsOf(pitch), bitsOf(level) };
    if (!c.inputsValid || std::memcmp(c.settingsKey, &osc, sizeof c.settingsKey) != 0
        || std::memcmp(c.modulationKey, modulation, sizeof modulation) != 0 || c.sampleRateKey != bitsOf(sampleRate))
    {
        rebuildInputs(c, osc, position, warpAmount, pitch, level, isB);
        std::memcpy(c.settingsKey, &osc, sizeof c.settingsKey);
        std::memcpy(c.modulationKey, modulation, sizeof modulation);
        c.sampleRateKey = bitsOf(sampleRate);
        c.inputsValid = true;
    }
    rebuildFrequency(c, frequency, sampleRate);
    c.frequencyKey = bitsOf(frequency);
}

// ---- Scalar path: any phase, any step ----

float warpPhase(const OscillatorCache& c, float p, float fm)
{
    switch (c.mode)
    {
        case warpBend:
            // A phase beyond one cycle would raise a negative base to a fractional power.
            if (!(p >= 0.0f && p <= 1.0f))
                p -= std::floor(p);
            if (p < 0.5f)
                return 0.5f * std::pow(2.0f * p, c.warpA);
            return 1.0f - 0.5f * std::pow((1.0f - p) * 2.0f, c.warpA);
        case warpSync:
        {
            const float q = c.warpA * p;
            return q - std::floor(q);
        }
        case warpMirror:
        {
            const float t = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
            return c.warpA * t + c.warpB;
        }
        case warpFm:
        {
            const float q = p + c.warpA * fm;
            return q - std::floor(q);
        }
        default: return p;
    }
}

float warpSample(const OscillatorCache& c, float s)
{
    switch (c.mode)
    {
        case warpFold: return std::sin(c.warpA * s);
        case warpCrush: return std::round(c.warpA * s) / c.warpA;
        default: return s;
    }
}

// Two frames, linear interpolation within each, crossfade between them; any phase wraps.
float readCopy(const float* frame, float pw, float keep, float mix)
{
    const float u = pw * static_cast<float>(Wavetable::frameSize);
    const float whole = std::floor(u);
    const float fu = u - whole;
    // floor(u) modulo 1024; from 2^33 on every float is a multiple of 1024, and NaN reads 0.
    const int j = std::fabs(whole) < 8589934592.0f ? static_cast<int>(static_cast<int64_t>(whole) & 1023) : 0;
    const int j1 = (j + 1) & 1023;
    const float* next = frame + Wavetable::frameSize;
    const float a = frame[j] + (frame[j1] - frame[j]) * fu;
    const float b = next[j] + (next[j1] - next[j]) * fu;
    return a * keep + b * mix;
}

VELMORAN_NOINLINE void renderScalar(OscillatorCache& c, const float* table, float* phases, bool isB,
                                    float& fmSource, float& accLeft, float& accRight)
{
    const float fm = fmSource;
    float sumLeft = 0.0f;
    float sumRight = 0.0f;
    for (int i = 0; i < c.count; ++i)
    {
        float p = phases[i] + c.increment[i];
        if (p >= 1.0f)
            p -= 1.0f;
        phases[i] = p;

        const float pw = warpPhase(c, p, fm);
        const float s = warpSample(c, readCopy(table + c.readOffset[i], pw, c.frameKeep, c.frameMix));
        if (isB && i == 0)
            fmSource = s;
        sumLeft += c.gainLeft[i] * s;
        sumRight += c.gainRight[i] * s;
    }
    accLeft += c.scale * sumLeft;
    accRight += c.scale * sumRight;
}

#ifdef VELMORAN_OSCILLATOR_SSE2
// ---- Four copies per SSE2 vector ----

// True when the cache was made from exactly these inputs.
inline bool inputsMatch(const OscillatorCache& c, const OscSettings& osc, float position, float warpAmount,
                        float pitch, float level, float frequency, float sampleRate)
{
    const __m128i* settings = reinterpret_cast<const __m128i*>(&osc);
    const __m128i* key = reinterpret_cast<const __m128i*>(c.settingsKey);
    __m128i same = _mm_cmpeq_epi32(_mm_loadu_si128(settings), _mm_load_si128(key));
    same = _mm_and_si128(same, _mm_cmpeq_epi32(_mm_loadu_si128(settings + 1), _mm_load_si128(key + 1)));
    same = _mm_and_si128(same, _mm_cmpeq_epi32(_mm_loadu_si128(settings + 2), _mm_load_si128(key + 2)));
    const __m128i modulation = _mm_castps_si128(_mm_setr_ps(position, warpAmount, pitch, level));
    same = _mm_and_si128(same, _mm_cmpeq_epi32(modulation, _mm_load_si128(reinterpret_cast<const __m128i*>(c.modulationKey))));
    return (_mm_movemask_epi8(same) == 0xFFFF) & (c.frequencyKey == bitsOf(frequency))
         & (c.sampleRateKey == bitsOf(sampleRate)) & c.inputsValid;
}

inline __m128 selectPs(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

inline __m128 signOf(__m128 x)
{
    return _mm_and_ps(x, _mm_set1_ps(-0.0f));
}

// Whole part towards zero with the sign of x kept; values from 2^23 on are already whole.
inline __m128 truncPs(__m128 x)
{
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
    const __m128 t = _mm_or_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(x)), signOf(x));
    return selectPs(_mm_cmplt_ps(magnitude, _mm_set1_ps(8388608.0f)), t, x);
}

inline __m128 floorPs(__m128 x)
{
    const __m128 t = truncPs(x);
    return _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, x), _mm_set1_ps(1.0f)));
}

// Nearest whole number, halves away from zero.
inline __m128 roundPs(__m128 x)
{
    const __m128 t = truncPs(x);
    const __m128 away = _mm_cmpge_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_sub_ps(x, t)), _mm_set1_ps(0.5f));
    return selectPs(away, _mm_add_ps(t, _mm_or_ps(_mm_set1_ps(1.0f), signOf(x))), t);
}

// The four neighbours of every lane one by one, for when some lane sits on the frame's last
// sample and its right neighbour is the frame's first.
VELMORAN_NOINLINE void gatherCorners(const float* table, __m128i index, __m128& a0, __m128& a1, __m128& b0,
                                     __m128& b1)
{
    alignas(16) uint32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
    alignas(16) float corner[4][4];
    for (int k = 0; k < 4; ++k)
    {
        const uint32_t i1 = (i[k] & ~1023u) | ((i[k] + 1) & 1023u);
        corner[0][k] = table[i[k]];
        corner[1][k] = table[i1];
        corner[2][k] = table[i[k] + Wavetable::frameSize];
        corner[3][k] = table[i1 + Wavetable::frameSize];
    }
    a0 = _mm_load_ps(corner[0]);
    a1 = _mm_load_ps(corner[1]);
    b0 = _mm_load_ps(corner[2]);
    b1 = _mm_load_ps(corner[3]);
}

// base[i], base[i + 1], base[k], base[k + 1].
inline __m128 loadTwoPairs(const float* base, uint32_t i, uint32_t k)
{
    const __m128 low = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + i)));
    return _mm_loadh_pi(low, reinterpret_cast<const __m64*>(base + k));
}

// base[index[k]] and base[index[k] + 1] for the four lanes k, as two vectors.
inline void loadPairs(const float* base, __m128i index, __m128& first, __m128& second)
{
    alignas(16) uint32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
    const __m128 p01 = loadTwoPairs(base, i[0], i[1]);
    const __m128 p23 = loadTwoPairs(base, i[2], i[3]);
    first = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0));
    second = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1));
}

// Adds the lanes of left and right in order to the running pair in the two low lanes of sum.
inline __m128 addInOrder(__m128 sum, __m128 left, __m128 right, int lanes)
{
    const __m128 low = _mm_unpacklo_ps(left, right);
    const __m128 high = _mm_unpackhi_ps(left, right);
    sum = _mm_add_ps(sum, low);
    if (lanes > 1)
        sum = _mm_add_ps(sum, _mm_movehl_ps(low, low));
    if (lanes > 2)
        sum = _mm_add_ps(sum, high);
    if (lanes > 3)
        sum = _mm_add_ps(sum, _mm_movehl_ps(high, high));
    return sum;
}

template <int Mode>
inline __m128 warpPhases(const OscillatorCache& c, __m128 p, __m128 fmShift)
{
    switch (Mode)
    {
        case warpBend:
        {
            alignas(16) float lane[4];
            _mm_store_ps(lane, p);
            for (float& x : lane)
                x = x < 0.5f ? 0.5f * std::pow(2.0f * x, c.warpA) : 1.0f - 0.5f * std::pow((1.0f - x) * 2.0f, c.warpA);
            return _mm_load_ps(lane);
        }
        case warpSync:
        {
            // q lies in [0, 8): truncation is its floor.
            const __m128 q = _mm_mul_ps(_mm_set1_ps(c.warpA), p);
            return _mm_sub_ps(q, _mm_cvtepi32_ps(_mm_cvttps_epi32(q)));
        }
        case warpMirror:
        {
            const __m128 twice = _mm_mul_ps(_mm_set1_ps(2.0f), p);
            const __m128 t = selectPs(_mm_cmplt_ps(p, _mm_set1_ps(0.5f)), twice, _mm_sub_ps(_mm_set1_ps(2.0f), twice));
            return _mm_add_ps(_mm_mul_ps(_mm_set1_ps(c.warpA), t), _mm_set1_ps(c.warpB));
        }
        case warpFm:
        {
            const __m128 q = _mm_add_ps(p, fmShift);
            return _mm_sub_ps(q, floorPs(q));
        }
        default: return p;
    }
}

template <int Mode>
inline __m128 warpSamples(const OscillatorCache& c, __m128 s)
{
    switch (Mode)
    {
        case warpFold:
        {
            alignas(16) float lane[4];
            _mm_store_ps(lane, s);
            for (float& x : lane)
                x = std::sin(c.warpA * x);
            return _mm_load_ps(lane);
        }
        case warpCrush:
        {
            const __m128 steps = _mm_set1_ps(c.warpA);
            return _mm_div_ps(roundPs(_mm_mul_ps(steps, s)), steps);
        }
        default: return s;
    }
}

// Copies in groups of four, for count samples. A sample whose advanced phases leave [0, 1) goes
// to the scalar path instead, before anything of it changes.
template <int Mode, int Vectors>
void renderFour(OscillatorCache& c, const float* table, float* phases, bool isB, float& fmSource, float* accLeft,
                float* accRight, int count)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 keep = _mm_set1_ps(c.frameKeep);
    const __m128 mix = _mm_set1_ps(c.frameMix);
    const __m128i wrap = _mm_set1_epi32(Wavetable::frameSize - 1);
    const float* next = table + Wavetable::frameSize;
    __m128 active[Vectors], increment[Vectors], gainLeft[Vectors], gainRight[Vectors];
    __m128i offset[Vectors];
    for (int v = 0; v < Vectors; ++v)
    {
        active[v] = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(c.active + 4 * v)));
        increment[v] = _mm_load_ps(c.increment + 4 * v);
        gainLeft[v] = _mm_load_ps(c.gainLeft + 4 * v);
        gainRight[v] = _mm_load_ps(c.gainRight + 4 * v);
        offset[v] = _mm_load_si128(reinterpret_cast<const __m128i*>(c.readOffset + 4 * v));
    }

    for (int k = 0; k < count; ++k)
    {
        __m128 old[Vectors], phase[Vectors];
        __m128 outside = _mm_setzero_ps();
        for (int v = 0; v < Vectors; ++v)
        {
            old[v] = _mm_loadu_ps(phases + 4 * v);
            __m128 p = _mm_add_ps(old[v], increment[v]);
            p = _mm_sub_ps(p, _mm_and_ps(_mm_cmpge_ps(p, one), one));
            const __m128 inside = _mm_and_ps(_mm_cmpge_ps(p, _mm_setzero_ps()), _mm_cmplt_ps(p, one));
            outside = _mm_or_ps(outside, _mm_andnot_ps(inside, active[v]));
            phase[v] = p;
        }
        if (_mm_movemask_ps(outside) != 0)
        {
            renderScalar(c, table, phases, isB, fmSource, accLeft[k], accRight[k]);
            continue;
        }

        const __m128 fmShift = _mm_set1_ps(c.warpA * fmSource);
        __m128 sum = _mm_setzero_ps();
        for (int v = 0; v < Vectors; ++v)
        {
            _mm_storeu_ps(phases + 4 * v, selectPs(active[v], phase[v], old[v]));

            // Copies beyond the count read phase 0. Every warped phase lies in [0, 1], so truncation
            // is the floor, and the mask keeps every index inside the frame.
            const __m128 pw = warpPhases<Mode>(c, _mm_and_ps(phase[v], active[v]), fmShift);
            const __m128 u = _mm_mul_ps(pw, _mm_set1_ps(static_cast<float>(Wavetable::frameSize)));
            const __m128i whole = _mm_cvttps_epi32(u);
            const __m128 fu = _mm_sub_ps(u, _mm_cvtepi32_ps(whole));
            const __m128i j = _mm_and_si128(whole, wrap);
            const __m128i index = _mm_add_epi32(offset[v], j);

            __m128 a0, a1, b0, b1;
            const __m128 onLast = _mm_and_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(j, wrap)), active[v]);
            if (_mm_movemask_ps(onLast) == 0)
            {
                // No copy sits on the frame's last sample: each pair of neighbours is one load.
                loadPairs(table, index, a0, a1);
                loadPairs(next, index, b0, b1);
            }
            else
                gatherCorners(table, index, a0, a1, b0, b1);
            const __m128 a = _mm_add_ps(a0, _mm_mul_ps(_mm_sub_ps(a1, a0), fu));
            const __m128 b = _mm_add_ps(b0, _mm_mul_ps(_mm_sub_ps(b1, b0), fu));
            const __m128 s = warpSamples<Mode>(c, _mm_add_ps(_mm_mul_ps(a, keep), _mm_mul_ps(b, mix)));

            if (isB && v == 0)
                fmSource = _mm_cvtss_f32(s);

            // The copies are summed in order, one after the other.
            sum = addInOrder(sum, _mm_mul_ps(gainLeft[v], s), _mm_mul_ps(gainRight[v], s), c.count - 4 * v);
        }
        accLeft[k] += c.scale * _mm_cvtss_f32(sum);
        accRight[k] += c.scale * _mm_cvtss_f32(_mm_shuffle_ps(sum, sum, _MM_SHUFFLE(1, 1, 1, 1)));
    }
}

template <int Mode>
void renderFourMode(OscillatorCache& c, const float* table, float* phases, bool isB, float& fmSource,
                    float* accLeft, float* accRight, int count)
{
    if (c.count > 4)
        renderFour<Mode, 2>(c, table, phases, isB, fmSource, accLeft, accRight, count);
    else
        renderFour<Mode, 1>(c, table, phases, isB, fmSource, accLeft, accRight, count);
}

VELMORAN_NOINLINE void renderFast(OscillatorCache& c, const float* table, float* phases, bool isB, float& fmSource,
                                  float* accLeft, float* accRight, int count)
{
    switch (c.mode)
    {
        case warpBend: return renderFourMode<warpBend>(c, table, phases, isB, fmSource, accLeft, accRight, count);
        case warpSync: return renderFourMode<warpSync>(c, table, phases, isB, fmSource, accLeft, accRight, count);
        case warpMirror: return renderFourMode<warpMirror>(c, table, phases, isB, fmSource, accLeft, accRight, count);
        case warpFm: return renderFourMode<warpFm>(c, table, phases, isB, fmSource, accLeft, accRight, count);
        case warpFold: return renderFourMode<warpFold>(c, table, phases, isB, fmSource, accLeft, accRight, count);
        case warpCrush: return renderFourMode<warpCrush>(c, table, phases, isB, fmSource, accLeft, accRight, count);
        default: return renderFourMode<warpNone>(c, table, phases, isB, fmSource, accLeft, accRight, count);
    }
}
#else
bool inputsMatch(const OscillatorCache& c, const OscSettings& osc, float position, float warpAmount, float pitch,
                 float level, float frequency, float sampleRate)
{
    const uint32_t modulation[4] = { bitsOf(position), bitsOf(warpAmount), bitsOf(pitch), bitsOf(level) };
    return c.inputsValid && std::memcmp(c.settingsKey, &osc, sizeof c.settingsKey) == 0
        && std::memcmp(c.modulationKey, modulation, sizeof modulation) == 0 && c.frequencyKey == bitsOf(frequency)
        && c.sampleRateKey == bitsOf(sampleRate);
}
#endif

#ifdef VELMORAN_OSCILLATOR_AVX2
// ---- Eight copies per AVX2 vector ----

bool detectWideVectors()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

template <int Mode>
VELMORAN_TARGET_AVX2 inline __m256 warpPhasesWide(const OscillatorCache& c, __m256 p, __m256 fmShift)
{
    switch (Mode)
    {
        // "Böj" runs in renderEightBend.
        case warpSync:
        {
            const __m256 q = _mm256_mul_ps(_mm256_set1_ps(c.warpA), p);
            return _mm256_sub_ps(q, _mm256_floor_ps(q));
        }
        case warpMirror:
        {
            const __m256 twice = _mm256_mul_ps(_mm256_set1_ps(2.0f), p);
            const __m256 t = _mm256_blendv_ps(_mm256_sub_ps(_mm256_set1_ps(2.0f), twice), twice,
                                              _mm256_cmp_ps(p, _mm256_set1_ps(0.5f), _CMP_LT_OQ));
            return _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(c.warpA), t), _mm256_set1_ps(c.warpB));
        }
        case warpFm:
        {
            const __m256 q = _mm256_add_ps(p, fmShift);
            return _mm256_sub_ps(q, _mm256_floor_ps(q));
        }
        default: return p;
    }
}

template <int Mode>
VELMORAN_TARGET_AVX2 inline __m256 warpSamplesWide(const OscillatorCache& c, __m256 s)
{
    switch (Mode)
    {
        case warpFold:
        {
            float lane[8];
            _mm256_storeu_ps(lane, s);
            for (float& x : lane)
                x = std::sin(c.warpA * x);
            return _mm256_loadu_ps(lane);
        }
        case warpCrush:
        {
            // Nearest whole number, halves away from zero.
            const __m256 steps = _mm256_set1_ps(c.warpA);
            const __m256 x = _mm256_mul_ps(steps, s);
            const __m256 t = _mm256_round_ps(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
            const __m256 sign = _mm256_and_ps(x, _mm256_set1_ps(-0.0f));
            const __m256 away = _mm256_cmp_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_sub_ps(x, t)),
                                              _mm256_set1_ps(0.5f), _CMP_GE_OQ);
            const __m256 r = _mm256_blendv_ps(t, _mm256_add_ps(t, _mm256_or_ps(_mm256_set1_ps(1.0f), sign)), away);
            return _mm256_div_ps(r, steps);
        }
        default: return s;
    }
}

// base[index[k]] and base[index[k] + 1] for the eight lanes k, as two vectors.
VELMORAN_TARGET_AVX2 inline void loadPairsWide(const float* base, const uint32_t* index, __m256& first,
                                               __m256& second)
{
    const __m128 p01 = loadTwoPairs(base, index[0], index[1]);
    const __m128 p23 = loadTwoPairs(base, index[2], index[3]);
    const __m128 p45 = loadTwoPairs(base, index[4], index[5]);
    const __m128 p67 = loadTwoPairs(base, index[6], index[7]);
    const __m256 low = _mm256_insertf128_ps(_mm256_castps128_ps256(p01), p45, 1);
    const __m256 high = _mm256_insertf128_ps(_mm256_castps128_ps256(p23), p67, 1);
    first = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    second = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
}

VELMORAN_TARGET_AVX2 inline __m256 gatherWide(const float* base, const uint32_t* index)
{
    return _mm256_setr_ps(base[index[0]], base[index[1]], base[index[2]], base[index[3]], base[index[4]],
                          base[index[5]], base[index[6]], base[index[7]]);
}

// The constants of one run of renderEight.
struct EightCopies
{
    __m256 active, increment, keep, mix, gainLeft, gainRight;
    __m256i offset;
    float scale;

    VELMORAN_TARGET_AVX2 explicit EightCopies(const OscillatorCache& c)
        : active(_mm256_loadu_ps(reinterpret_cast<const float*>(c.active))), increment(_mm256_loadu_ps(c.increment)),
          keep(_mm256_set1_ps(c.frameKeep)), mix(_mm256_set1_ps(c.frameMix)), gainLeft(_mm256_loadu_ps(c.gainLeft)),
          gainRight(_mm256_loadu_ps(c.gainRight)),
          offset(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.readOffset))), scale(c.scale)
    {
    }
};

// Advances the phases of every copy by one sample, the new phases into p. False, with nothing
// changed, when an advanced phase of a playing copy leaves [0, 1). Copies beyond the count keep
// their phase and read phase 0.
template <bool Full>
VELMORAN_TARGET_AVX2 VELMORAN_ALWAYS_INLINE bool advancePhases(const EightCopies& e, __m256& old, __m256& p)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    p = _mm256_add_ps(old, e.increment);
    p = _mm256_sub_ps(p, _mm256_and_ps(_mm256_cmp_ps(p, one, _CMP_GE_OQ), one));
    const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(p, _mm256_setzero_ps(), _CMP_GE_OQ),
                                        _mm256_cmp_ps(p, one, _CMP_LT_OQ));
    if (_mm256_movemask_ps(_mm256_andnot_ps(inside, e.active)) != 0)
        return false;
    if (Full)
        old = p;
    else
    {
        old = _mm256_blendv_ps(old, p, e.active);
        p = _mm256_and_ps(p, e.active);
    }
    return true;
}

// Every copy's value at its warped phase pw, before any sample warp.
template <bool Full>
VELMORAN_TARGET_AVX2 VELMORAN_ALWAYS_INLINE __m256 readFrames(const EightCopies& e, const float* table, __m256 pw)
{
    // Every warped phase lies in [0, 1], so truncation is the floor and the mask keeps every
    // index inside the frame.
    const __m256i wrap = _mm256_set1_epi32(Wavetable::frameSize - 1);
    const float* next = table + Wavetable::frameSize;
    const __m256 u = _mm256_mul_ps(pw, _mm256_set1_ps(static_cast<float>(Wavetable::frameSize)));
    const __m256i whole = _mm256_cvttps_epi32(u);
    const __m256 fu = _mm256_sub_ps(u, _mm256_cvtepi32_ps(whole));
    const __m256i j = _mm256_and_si256(whole, wrap);
    uint32_t index[8];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(index), _mm256_add_epi32(e.offset, j));

    __m256 a0, a1, b0, b1;
    __m256 onLast = _mm256_castsi256_ps(_mm256_cmpeq_epi32(j, wrap));
    if (!Full)
        onLast = _mm256_and_ps(onLast, e.active);
    if (_mm256_movemask_ps(onLast) == 0)
    {
        // No copy sits on the frame's last sample: each pair of neighbours is one load.
        loadPairsWide(table, index, a0, a1);
        loadPairsWide(next, index, b0, b1);
    }
    else
    {
        uint32_t index1[8];
        const __m256i j1 = _mm256_and_si256(_mm256_add_epi32(j, _mm256_set1_epi32(1)), wrap);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(index1), _mm256_add_epi32(e.offset, j1));
        a0 = gatherWide(table, index);
        a1 = gatherWide(table, index1);
        b0 = gatherWide(next, index);
        b1 = gatherWide(next, index1);
    }
    const __m256 a = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_sub_ps(a1, a0), fu));
    const __m256 b = _mm256_add_ps(b0, _mm256_mul_ps(_mm256_sub_ps(b1, b0), fu));
    return _mm256_add_ps(_mm256_mul_ps(a, e.keep), _mm256_mul_ps(b, e.mix));
}

// Adds the copies' final values s to the outputs; B's first copy becomes the FM source.
template <bool Full>
VELMORAN_TARGET_AVX2 VELMORAN_ALWAYS_INLINE void addCopies(const OscillatorCache& c, const EightCopies& e, __m256 s,
                                                            bool isB, float& fmSource, float& accLeft, float& accRight)
{
    if (isB)
        fmSource = _mm256_cvtss_f32(s);

    // The copies are summed in order, one after the other.
    const __m256 left = _mm256_mul_ps(e.gainLeft, s);
    const __m256 right = _mm256_mul_ps(e.gainRight, s);
    __m128 sum = addInOrder(_mm_setzero_ps(), _mm256_castps256_ps128(left), _mm256_castps256_ps128(right),
                            Full ? 4 : c.count);
    if (Full || c.count > 4)
        sum = addInOrder(sum, _mm256_extractf128_ps(left, 1), _mm256_extractf128_ps(right, 1),
                         Full ? 4 : c.count - 4);
    accLeft += e.scale * _mm_cvtss_f32(sum);
    accRight += e.scale * _mm_cvtss_f32(_mm_shuffle_ps(sum, sum, _MM_SHUFFLE(1, 1, 1, 1)));
}

// All copies in one vector, for count samples; with Full all eight play. A sample whose advanced
// phases leave [0, 1) goes to the scalar path instead, before anything of it changes.
template <int Mode, bool Full>
VELMORAN_TARGET_AVX2 void renderEight(OscillatorCache& c, const float* table, float* phases, bool isB,
                                      float& fmSource, float* accLeft, float* accRight, int count)
{
    const EightCopies e(c);
    __m256 old = _mm256_loadu_ps(phases);
    for (int k = 0; k < count; ++k)
    {
        __m256 p;
        if (!advancePhases<Full>(e, old, p))
        {
            _mm256_storeu_ps(phases, old);
            renderScalar(c, table, phases, isB, fmSource, accLeft[k], accRight[k]);
            old = _mm256_loadu_ps(phases);
            continue;
        }
        const __m256 pw = warpPhasesWide<Mode>(c, p, _mm256_set1_ps(c.warpA * fmSource));
        addCopies<Full>(c, e, warpSamplesWide<Mode>(c, readFrames<Full>(e, table, pw)), isB, fmSource, accLeft[k],
                        accRight[k]);
    }
    _mm256_storeu_ps(phases, old);
}

// The "Böj" warp over a run, in blocks of up to 16 samples: the phases first, then all their
// powers one after the other in a plain loop, then the reads. std::pow has no vector form with
// its exact results, and called in a row it runs far faster than between vector steps.
template <bool Full>
VELMORAN_TARGET_AVX2 void renderEightBend(OscillatorCache& c, const float* table, float* phases, bool isB,
                                          float& fmSource, float* accLeft, float* accRight, int count)
{
    constexpr int block = 16;
    const EightCopies e(c);
    const int copies = Full ? OscillatorCache::maxCopies : c.count;
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 two = _mm256_set1_ps(2.0f);
    const __m256 one = _mm256_set1_ps(1.0f);

    __m256 old = _mm256_loadu_ps(phases);
    for (int k = 0; k < count;)
    {
        // 0.5 (2p)^a below the middle, 1 - 0.5 ((1 - p) 2)^a from it on: first the bases, until the
        // block is full or a sample needs the scalar path.
        alignas(32) float base[block][8];
        __m256 lower[block];
        int n = 0;
        const int limit = std::min(count - k, block);
        bool scalar = false;
        while (n < limit)
        {
            __m256 p;
            if (!advancePhases<Full>(e, old, p))
            {
                scalar = true;
                break;
            }
            lower[n] = _mm256_cmp_ps(p, half, _CMP_LT_OQ);
            _mm256_store_ps(base[n], _mm256_blendv_ps(_mm256_mul_ps(_mm256_sub_ps(one, p), two),
                                                      _mm256_mul_ps(two, p), lower[n]));
            ++n;
        }

        // Copies beyond the count read phase 0, that is 0.5 x std::pow(0, a) = 0.
        alignas(32) float power[block][8] = {};
        for (int i = 0; i < n; ++i)
            for (int lane = 0; lane < copies; ++lane)
                power[i][lane] = std::pow(base[i][lane], c.warpA);

        for (int i = 0; i < n; ++i)
        {
            const __m256 scaled = _mm256_mul_ps(half, _mm256_load_ps(power[i]));
            const __m256 pw = _mm256_blendv_ps(_mm256_sub_ps(one, scaled), scaled, lower[i]);
            addCopies<Full>(c, e, readFrames<Full>(e, table, pw), isB, fmSource, accLeft[k + i], accRight[k + i]);
        }
        k += n;

        if (scalar)
        {
            _mm256_storeu_ps(phases, old);
            renderScalar(c, table, phases, isB, fmSource, accLeft[k], accRight[k]);
            old = _mm256_loadu_ps(phases);
            ++k;
        }
    }
    _mm256_storeu_ps(phases, old);
}

template <int Mode>
void renderEightMode(OscillatorCache& c, const float* table, float* phases, bool isB, float& fmSource,
                     float* accLeft, float* accRight, int count)
{
    if constexpr (Mode == warpBend)
    {
        if (c.count == OscillatorCache::maxCopies)
            renderEightBend<true>(c, table, phases, isB, fmSource, accLeft, accRight, count);
        else
            renderEightBend<false>(c, table, phases, isB, fmSource, accLeft, accRight, count);
    }
    else if (c.count == OscillatorCache::maxCopies)
        renderEight<Mode, true>(c, table, phases, isB, fmSource, accLeft, accRight, count);
    else
        renderEight<Mode, false>(c, table, phases, isB, fmSource, accLeft, accRight, count);
}

VELMORAN_NOINLINE void renderFastWide(OscillatorCache& c, const float* table, float* phases, bool isB,
                                      float& fmSource, float* accLeft, float* accRight, int count)
{
    switch (c.mode)
    {
        case warpBend: return renderEightMode<warpBend>(c, table, phases, isB, fmSource, accLeft, accRight, count);
        case warpSync: return renderEightMode<warpSync>(c, table, phases, isB, fmSource, accLeft, accRight, count);
        case warpMirror: return renderEightMode<warpMirror>(c, table, phases, isB, fmSource, accLeft, accRight, count);
        case warpFm: return renderEightMode<warpFm>(c, table, phases, isB, fmSource, accLeft, accRight, count);
        case warpFold: return renderEightMode<warpFold>(c, table, phases, isB, fmSource, accLeft, accRight, count);
        case warpCrush: return renderEightMode<warpCrush>(c, table, phases, isB, fmSource, accLeft, accRight, count);
        default: return renderEightMode<warpNone>(c, table, phases, isB, fmSource, accLeft, accRight, count);
    }
}
#else
bool detectWideVectors()
{
    return false;
}
#endif

// The table's samples, or nullptr when the bank is empty or the table is short.
const float* tableSamples(const WavetableBank& bank, int table)
{
    if (bank.empty())
        return nullptr;
    const std::vector<float>& data = bank[static_cast<size_t>(std::clamp(table, 0, static_cast<int>(bank.size()) - 1))].data;
    return data.size() >= static_cast<size_t>(Wavetable::totalSize) ? data.data() : nullptr;
}

// count samples from a cache made for their inputs, added to accLeft[k] and accRight[k].
void renderRun(OscillatorCache& c, const float* table, float* phases, bool isB, float& fmSource, float* accLeft,
               float* accRight, int count)
{
#ifdef VELMORAN_OSCILLATOR_AVX2
    if (c.fastPath && oscillatorWideVectors)
        return renderFastWide(c, table, phases, isB, fmSource, accLeft, accRight, count);
#endif
#ifdef VELMORAN_OSCILLATOR_SSE2
    if (c.fastPath)
        return renderFast(c, table, phases, isB, fmSource, accLeft, accRight, count);
#endif
    for (int k = 0; k < count; ++k)
        renderScalar(c, table, phases, isB, fmSource, accLeft[k], accRight[k]);
}

// Brings the cache up to date, then renders; out of line so the common path needs no call.
VELMORAN_NOINLINE void updateAndRender(Voice& voice, const OscSettings& osc, float position, float warpAmount,
                                       float pitch, float level, const float* table, float* phases, bool isB,
                                       float& accLeft, float& accRight)
{
    OscillatorCache& cache = voice.oscCache[isB ? 1 : 0];
    update(cache, osc, position, warpAmount, pitch, level, isB, voice.frequency, voice.sampleRate);
    renderRun(cache, table, phases, isB, voice.fmSource, &accLeft, &accRight, 1);
}

// The table an oscillator reads, or nullptr when it is silent.
const float* playingTable(const OscSettings& osc, const WavetableBank& bank, float level)
{
    if (!osc.on || !(level > 0.001f))
        return nullptr;
    return tableSamples(bank, osc.table);
}

// One oscillator over count samples with the voice frequency frequency[k] at sample k; its other
// inputs stay the same. Runs of one frequency render from one cache.
void renderOscillatorStretch(Voice& voice, const OscSettings& osc, const float* table, const float* inputs,
                             float* phases, bool isB, const float* frequency, float* accLeft, float* accRight,
                             int count)
{
    OscillatorCache& cache = voice.oscCache[isB ? 1 : 0];
    for (int k = 0; k < count;)
    {
        const uint32_t f = bitsOf(frequency[k]);
        int end = k + 1;
        while (end < count && bitsOf(frequency[end]) == f)
            ++end;
        if (!inputsMatch(cache, osc, inputs[0], inputs[1], inputs[2], inputs[3], frequency[k], voice.sampleRate))
            update(cache, osc, inputs[0], inputs[1], inputs[2], inputs[3], isB, frequency[k], voice.sampleRate);
        renderRun(cache, table, phases, isB, voice.fmSource, accLeft + k, accRight + k, end - k);
        k = end;
    }
}
}

bool oscillatorWideVectors = detectWideVectors();

void Voice::renderOscillator(const OscSettings& osc, const WavetableBank& bank, float position, float warpAmount,
                             float pitch, float oscLevel, float* phases, bool isB, float& accLeft, float& accRight)
{
    const float* table = playingTable(osc, bank, oscLevel);
    if (table == nullptr)
        return;

    OscillatorCache& cache = oscCache[isB ? 1 : 0];
    if (inputsMatch(cache, osc, position, warpAmount, pitch, oscLevel, frequency, sampleRate))
        renderRun(cache, table, phases, isB, fmSource, &accLeft, &accRight, 1);
    else
        updateAndRender(*this, osc, position, warpAmount, pitch, oscLevel, table, phases, isB, accLeft, accRight);
}

void oscillatorStretch(Voice& voice, const Patch& patch, const WavetableBank& bank, const float* frequency,
                       float* accLeft, float* accRight, int count)
{
    const float* tableA = playingTable(patch.oscA, bank, voice.destValue[modDest::aLevel]);
    const float* tableB = playingTable(patch.oscB, bank, voice.destValue[modDest::bLevel]);
    const float* inputsA = voice.destValue + modDest::aPosition;  // position, warp, pitch, level
    const float* inputsB = voice.destValue + modDest::bPosition;
    if (tableA != nullptr && tableB != nullptr && patch.oscA.warp == warpFm)
    {
        // A's FM warp hears B's sample of the sample before: one sample of each in turn.
        for (int k = 0; k < count; ++k)
        {
            renderOscillatorStretch(voice, patch.oscA, tableA, inputsA, voice.phasesA, false, frequency + k,
                                    accLeft + k, accRight + k, 1);
            renderOscillatorStretch(voice, patch.oscB, tableB, inputsB, voice.phasesB, true, frequency + k,
                                    accLeft + k, accRight + k, 1);
        }
        return;
    }
    if (tableA != nullptr)
        renderOscillatorStretch(voice, patch.oscA, tableA, inputsA, voice.phasesA, false, frequency, accLeft,
                                accRight, count);
    if (tableB != nullptr)
        renderOscillatorStretch(voice, patch.oscB, tableB, inputsB, voice.phasesB, true, frequency, accLeft,
                                accRight, count);
}
