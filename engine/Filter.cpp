#include "Filter.h"
#include "SynthEngine.h"

#include <emmintrin.h>

// The drive stage, the five filter types and the warmth stage. Both channels run side by side in
// the two low lanes of one SSE vector: every lane operation is the IEEE operation the scalar
// description names, in the same order, so each channel gets exactly the scalar result. Values
// that depend only on the modulated inputs (the stage coefficients, the comb delay, the warmth
// coefficient) are formed once per stretch between modulation ticks.

namespace
{
constexpr int combMask = 2047;

using Lanes = __m128;

inline Lanes all(float x)
{
    return _mm_set1_ps(x);
}

inline Lanes add(Lanes a, Lanes b) { return _mm_add_ps(a, b); }
inline Lanes sub(Lanes a, Lanes b) { return _mm_sub_ps(a, b); }
inline Lanes mul(Lanes a, Lanes b) { return _mm_mul_ps(a, b); }

// saturate() lane by lane: std::clamp keeps a NaN, as max(lo, v) then min(hi, v) do.
inline Lanes saturateLanes(Lanes v)
{
    v = _mm_min_ps(all(4.0f), _mm_max_ps(all(-4.0f), v));
    const Lanes v2 = mul(v, v);
    return _mm_div_ps(mul(add(v2, all(27.0f)), v), add(mul(all(9.0f), v2), all(27.0f)));
}

// flushTiny() lane by lane.
inline Lanes flushTinyLanes(Lanes x)
{
    const Lanes magnitude = _mm_andnot_ps(all(-0.0f), x);
    return _mm_andnot_ps(_mm_cmplt_ps(magnitude, all(1e-20f)), x);
}

// Trapezoidal one-pole low-pass stage with coefficient G; returns the stage output.
inline Lanes onePole(Lanes v, Lanes& s, Lanes G)
{
    const Lanes t = mul(sub(v, s), G);
    const Lanes y = add(t, s);
    s = flushTinyLanes(add(y, t));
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

// Everything the filter reads that stays the same between two modulation ticks.
struct FilterConstants
{
    int type;
    Lanes driveGain;   // 1 + 3 drive
    Lanes driveDiv;    // 1 + drive
    Lanes stage[4];    // one-pole coefficients: ladder G = g / (1 + g); diode c / (1 + c) per stage
    Lanes feedback;    // ladder 4 res; diode 3.6 res
    Lanes outGain;     // ladder 1 + 2 res; diode 1 + 0.35 feedback
    Lanes a1, a2, a3;  // state-variable gains
    Lanes combGain;    // 0.5 + 0.48 res
    int combDelay;
    Lanes warmth;
};

float warmthCoefficient(Voice& v, const Patch& patch)
{
    // The coefficient depends only on the amount and the rate.
    if (patch.warmth != v.warmthCoefAmount || v.sampleRate != v.warmthCoefRate)
    {
        const float corner = 14000.0f * std::exp2(-2.6f * patch.warmth);
        v.warmthCoef = std::exp(-6.28318531f * corner / v.sampleRate);
        v.warmthCoefAmount = patch.warmth;
        v.warmthCoefRate = v.sampleRate;
    }
    return v.warmthCoef;
}

FilterConstants filterConstants(Voice& v, const Patch& patch)
{
    const float res = v.destValue[11];
    const float drive = v.destValue[12];
    const float g = v.filterCoef;

    FilterConstants c;
    c.type = patch.filterType;
    c.driveGain = all(1.0f + 3.0f * drive);
    c.driveDiv = all(1.0f + drive);
    switch (c.type)
    {
        case 0:
            // Four-stage ladder; feedback from the fourth state left by the previous sample.
            for (Lanes& s : c.stage)
                s = all(g / (1.0f + g));
            c.feedback = all(4.0f * res);
            c.outGain = all(1.0f + 2.0f * res);
            break;
        case 1:
        {
            // Diode-style ladder: staggered stage coefficients.
            const float scale[4] = { 1.0f, 0.98f, 0.9f, 0.82f };
            for (int n = 0; n < 4; ++n)
            {
                const float k = scale[n] * g;
                c.stage[n] = all(k / (1.0f + k));
            }
            const float feedback = 3.6f * res;
            c.feedback = all(feedback);
            c.outGain = all(1.0f + 0.35f * feedback);
            break;
        }
        case 2:
        case 3:
        {
            const float k = 2.0f - 1.96f * res;
            const float a1 = 1.0f / (1.0f + g * (g + k));
            const float a2 = g * a1;
            c.a1 = all(a1);
            c.a2 = all(a2);
            c.a3 = all(g * a2);
            break;
        }
        case 4:
            c.combGain = all(0.5f + 0.48f * res);
            c.combDelay = combDelay(v.sampleRate, v.destValue[10]);
            break;
        default: break;
    }
    c.warmth = all(warmthCoefficient(v, patch));
    return c;
}

// The running values of the channels, one lane each.
struct FilterLanes
{
    Lanes s[4];
    Lanes dc;
    Lanes w1, w2;
    float* combLine[2];
    int* combWrite[2];
    int channels;
};

// Feedback comb on a 2048-sample line, one channel.
float comb(float K, float gain, int delay, float* line, int& write)
{
    const float y = line[(write - delay) & combMask];
    line[write & combMask] = flushTiny(gain * y + K);
    write = (write + 1) & combMask;
    return 0.6f * (y + K);
}

// One sample of every channel: drive, the filter type, warmth.
inline Lanes filterSample(const FilterConstants& c, FilterLanes& f, Lanes x)
{
    const Lanes K = _mm_div_ps(saturateLanes(mul(c.driveGain, x)), c.driveDiv);

    Lanes out = K;
    switch (c.type)
    {
        case 0:
        {
            Lanes y = saturateLanes(sub(K, mul(c.feedback, f.s[3])));
            for (int n = 0; n < 4; ++n)
                y = onePole(y, f.s[n], c.stage[n]);
            out = mul(c.outGain, y);
            break;
        }
        case 1:
        {
            // The slow average of s3 is removed from the feedback.
            f.dc = flushTinyLanes(add(f.dc, mul(sub(f.s[3], f.dc), all(0.004f))));
            Lanes y = saturateLanes(mul(all(1.3f), sub(K, mul(c.feedback, sub(f.s[3], f.dc)))));
            for (int n = 0; n < 4; ++n)
                y = onePole(y, f.s[n], c.stage[n]);
            out = mul(c.outGain, y);
            break;
        }
        case 2:
        case 3:
        {
            // Two-pole state-variable filter in trapezoidal form; s0 band integrator, s1 low
            // integrator. The saturating type returns the saturated low-pass, the other the band-pass.
            const bool saturating = c.type == 2;
            const Lanes e = sub(K, f.s[1]);
            const Lanes band = add(mul(c.a1, f.s[0]), mul(c.a2, e));
            const Lanes low = add(add(f.s[1], mul(c.a2, f.s[0])), mul(c.a3, e));
            f.s[0] = flushTinyLanes(sub(mul(all(2.0f), saturating ? saturateLanes(band) : band), f.s[0]));
            f.s[1] = flushTinyLanes(sub(mul(all(2.0f), low), f.s[1]));
            out = saturating ? saturateLanes(mul(all(1.2f), low)) : mul(all(1.3f), band);
            break;
        }
        case 4:
        {
            alignas(16) float k[4];
            _mm_store_ps(k, K);
            const float gain = _mm_cvtss_f32(c.combGain);
            for (int ch = 0; ch < f.channels; ++ch)
                k[ch] = comb(k[ch], gain, c.combDelay, f.combLine[ch], *f.combWrite[ch]);
            out = _mm_load_ps(k);
            break;
        }
        default: break;
    }

    // Warmth: two one-pole low-passes.
    f.w1 = flushTinyLanes(add(out, mul(sub(f.w1, out), c.warmth)));
    f.w2 = flushTinyLanes(add(f.w1, mul(sub(f.w2, f.w1), c.warmth)));
    return f.w2;
}

// Lane k holds channel first + k, for `channels` channels; the other lanes start at 0.
FilterLanes loadLanes(Voice& v, int first, int channels)
{
    alignas(16) float s[4][4] = {};
    alignas(16) float dc[4] = {};
    alignas(16) float w1[4] = {};
    alignas(16) float w2[4] = {};
    FilterLanes f;
    for (int k = 0; k < channels; ++k)
    {
        const int ch = first + k;
        for (int n = 0; n < 4; ++n)
            s[n][k] = v.filterState[ch][n];
        dc[k] = v.diodeDc[ch];
        w1[k] = v.warmState1[ch];
        w2[k] = v.warmState2[ch];
        f.combLine[k] = v.combLine[ch];
        f.combWrite[k] = &v.combWrite[ch];
    }
    for (int n = 0; n < 4; ++n)
        f.s[n] = _mm_load_ps(s[n]);
    f.dc = _mm_load_ps(dc);
    f.w1 = _mm_load_ps(w1);
    f.w2 = _mm_load_ps(w2);
    f.channels = channels;
    return f;
}

void storeLanes(Voice& v, const FilterLanes& f, int first)
{
    alignas(16) float s[4][4];
    alignas(16) float dc[4];
    alignas(16) float w1[4];
    alignas(16) float w2[4];
    for (int n = 0; n < 4; ++n)
        _mm_store_ps(s[n], f.s[n]);
    _mm_store_ps(dc, f.dc);
    _mm_store_ps(w1, f.w1);
    _mm_store_ps(w2, f.w2);
    for (int k = 0; k < f.channels; ++k)
    {
        const int ch = first + k;
        for (int n = 0; n < 4; ++n)
            v.filterState[ch][n] = s[n][k];
        v.diodeDc[ch] = dc[k];
        v.warmState1[ch] = w1[k];
        v.warmState2[ch] = w2[k];
    }
}
}

float Voice::processFilter(const Patch& patch, float x, int channel)
{
    const FilterConstants c = filterConstants(*this, patch);
    FilterLanes f = loadLanes(*this, channel, 1);
    const float y = _mm_cvtss_f32(filterSample(c, f, _mm_set_ss(x)));
    storeLanes(*this, f, channel);
    return y;
}

void filterStretch(Voice& voice, const Patch& patch, float* left, float* right, int count)
{
    const FilterConstants c = filterConstants(voice, patch);
    FilterLanes f = loadLanes(voice, 0, 2);
    for (int i = 0; i < count; ++i)
    {
        const Lanes y = filterSample(c, f, _mm_setr_ps(left[i], right[i], 0.0f, 0.0f));
        left[i] = _mm_cvtss_f32(y);
        right[i] = _mm_cvtss_f32(_mm_shuffle_ps(y, y, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    storeLanes(voice, f, 0);
}
