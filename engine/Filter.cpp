#include "Filter.h"
#include "SynthEngine.h"

namespace
{
constexpr int combMask = 2047;

// Trapezoidal one-pole low-pass stage with coefficient G; returns the stage output.
inline float onePole(float v, float& s, float G)
{
    const float t = (v - s) * G;
    const float y = t + s;
    s = flushTiny(y + t);
    return y;
}

// Four-stage ladder; feedback from the fourth state left by the previous sample.
float ladder(float K, float res, float g, float* s)
{
    const float G = g / (1.0f + g);
    float y = saturate(K - 4.0f * res * s[3]);
    for (int n = 0; n < 4; ++n)
        y = onePole(y, s[n], G);
    return (1.0f + 2.0f * res) * y;
}

// Diode-style ladder: staggered stage coefficients, the slow average of s3 removed from the feedback.
float diodeLadder(float K, float res, float g, float* s, float& dc)
{
    dc = flushTiny(dc + (s[3] - dc) * 0.004f);
    const float feedback = 3.6f * res;
    float y = saturate(1.3f * (K - feedback * (s[3] - dc)));
    const float scale[4] = { 1.0f, 0.98f, 0.9f, 0.82f };
    for (int n = 0; n < 4; ++n)
    {
        const float c = scale[n] * g;
        y = onePole(y, s[n], c / (1.0f + c));
    }
    return (1.0f + 0.35f * feedback) * y;
}

// Two-pole state-variable filter in trapezoidal form; s[0] band integrator, s[1] low integrator.
// Returns the saturated low-pass when saturating, else the band-pass.
float stateVariable(float K, float res, float g, float* s, bool saturating)
{
    const float k = 2.0f - 1.96f * res;
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    const float a3 = g * a2;
    const float e = K - s[1];
    const float band = a1 * s[0] + a2 * e;
    const float low = s[1] + a2 * s[0] + a3 * e;
    s[0] = flushTiny(2.0f * (saturating ? saturate(band) : band) - s[0]);
    s[1] = flushTiny(2.0f * low - s[1]);
    return saturating ? saturate(1.2f * low) : 1.3f * band;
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

// Feedback comb on a 2048-sample line.
float comb(float K, float res, int delay, float* line, int& write)
{
    const float y = line[(write - delay) & combMask];
    line[write & combMask] = flushTiny((0.5f + 0.48f * res) * y + K);
    write = (write + 1) & combMask;
    return 0.6f * (y + K);
}
}

float Voice::processFilter(const Patch& patch, float x, int channel)
{
    const float cutoff = destValue[10];
    const float res = destValue[11];
    const float drive = destValue[12];
    const float g = filterCoef;
    float* s = filterState[channel];

    const float K = saturate((1.0f + 3.0f * drive) * x) / (1.0f + drive);

    float out = K;
    switch (patch.filterType)
    {
        case 0: out = ladder(K, res, g, s); break;
        case 1: out = diodeLadder(K, res, g, s, diodeDc[channel]); break;
        case 2: out = stateVariable(K, res, g, s, true); break;
        case 3: out = stateVariable(K, res, g, s, false); break;
        case 4: out = comb(K, res, combDelay(sampleRate, cutoff), combLine[channel], combWrite[channel]); break;
        default: break;
    }

    // Warmth: two one-pole low-passes; the coefficient depends only on the amount and the rate.
    if (patch.warmth != warmthCoefAmount || sampleRate != warmthCoefRate)
    {
        const float corner = 14000.0f * std::exp2(-2.6f * patch.warmth);
        warmthCoef = std::exp(-6.28318531f * corner / sampleRate);
        warmthCoefAmount = patch.warmth;
        warmthCoefRate = sampleRate;
    }
    float& w1 = warmState1[channel];
    float& w2 = warmState2[channel];
    w1 = flushTiny(out + (w1 - out) * warmthCoef);
    w2 = flushTiny(w1 + (w2 - w1) * warmthCoef);
    return w2;
}
