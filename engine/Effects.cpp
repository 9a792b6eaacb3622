#include "Filter.h"
#include "SimdLanes.h"
#include "SynthEngine.h"

#include <algorithm>
#include <cmath>

// The effect chain, one sample pair at a time. What stays the same over a stretch (the settings,
// the line lengths, the echo delay, the reverb taps and gains) is gathered once per stretch, and
// the running states are held in locals while the stretch runs.

namespace
{
using Lanes = Simd<4>::Float;

constexpr float twoPi = 6.28318531f;

// Base delays of the eight reverb lines, in seconds.
constexpr float reverbTapTimes[8] = { 0.0297f, 0.0371f, 0.0411f, 0.0437f, 0.0533f, 0.0617f, 0.0683f, 0.0797f };

// Index steps on circular lines without integer division: with 0 <= index < n and 0 <= delay < n,
// these equal (index + 1) mod n and (index - delay + n) mod n.
inline int nextIndex(int index, int n)
{
    return index + 1 < n ? index + 1 : 0;
}

inline int delayedIndex(int index, int delay, int n)
{
    const int i = index - delay;
    return i < 0 ? i + n : i;
}

// Linear interpolation on a circular line at fractional position t (0 <= t <= n).
inline float readInterpolated(const float* line, int n, float t)
{
    int i = static_cast<int>(t);
    const float f = t - static_cast<float>(i);
    if (i >= n)
        i -= n;
    return (1.0f - f) * line[i] + f * line[nextIndex(i, n)];
}

// Echo delay in samples: the beat length at the tempo, clamped to 1..n-1 before the conversion.
int echoDelaySamples(float beats, float bpm, float sampleRate, int n)
{
    const float q = beats * 60.0f / bpm * sampleRate;
    if (q >= static_cast<float>(n - 1))
        return std::max(n - 1, 1);
    return q >= 1.0f ? static_cast<int>(q) : 1;
}

// Tap lengths and line gains depend only on the size, the rate and the line length.
void updateReverbTaps(SynthEngine& e, float size)
{
    size_t length = e.reverbLines[0].size();
    for (const auto& line : e.reverbLines)
        length = std::min(length, line.size());
    if (size == e.reverbCacheSize && e.sampleRate == e.reverbCacheRate && length == e.reverbCacheLength)
        return;

    const int limit = static_cast<int>(length) - 2;
    for (int j = 0; j < 8; ++j)
    {
        const float q = e.sampleRate * reverbTapTimes[j] * (size + 0.5f);
        // Clamped before the conversion; never negative, never past the line.
        const int tap = q >= static_cast<float>(limit) ? limit : (q > 0.0f ? static_cast<int>(q) : 0);
        e.reverbTap[j] = tap;
        e.reverbGain[j] = std::pow(10.0f, -3.0f * static_cast<float>(tap) / e.sampleRate / (4.0f * size + 1.0f));
    }
    e.reverbCacheSize = size;
    e.reverbCacheRate = e.sampleRate;
    e.reverbCacheLength = length;
}

// Passes magnitudes up to 0.8 unchanged and bends larger ones smoothly towards 0.99.
inline float softClip(float x)
{
    const float m = std::fabs(x);
    if (!(m > 0.8f))
        return x;
    return std::copysign(0.8f + 0.19f * std::tanh((m - 0.8f) / 0.19f), x);
}

// Everything the chain reads that stays the same over a stretch.
struct EffectSettings
{
    float sampleRate;
    float sendCoef;  // 2 pi x 200 Hz / sample rate

    bool distortion;
    float distGain, distDiv;

    bool chorus;
    float chorusAmount;
    float chorusStep;  // phase step per sample
    float* chorusLine;
    int chorusLength;

    bool echo;
    float* echoLeft;
    float* echoRight;
    int echoLength;
    int echoDelay;
    float echoFeedback;
    float echoMix;

    bool reverb;
    float reverbMix;
    float* reverbLine[8];
    alignas(16) int reverbLength[8];
    alignas(16) int reverbTap[8];
    alignas(16) float reverbGain[8];

    EffectSettings(SynthEngine& e, const Patch& patch, float bpm)
    {
        sampleRate = e.sampleRate;
        sendCoef = 1256.6371f / sampleRate;

        distortion = patch.dist > 0.0f;
        distGain = 1.0f + 6.0f * patch.dist;
        distDiv = 1.0f + 1.5f * patch.dist;

        chorus = patch.chorus > 0.0f && !e.chorusLine.empty();
        chorusAmount = patch.chorus;
        chorusStep = 0.5f / sampleRate;
        chorusLine = e.chorusLine.data();
        chorusLength = static_cast<int>(e.chorusLine.size());

        echo = patch.delayMix > 0.0f && !e.delayLines[0].empty() && e.delayLines[1].size() == e.delayLines[0].size();
        echoLeft = e.delayLines[0].data();
        echoRight = e.delayLines[1].data();
        echoLength = static_cast<int>(e.delayLines[0].size());
        echoDelay = echo ? echoDelaySamples(patch.delayTime, bpm, sampleRate, echoLength) : 1;
        echoFeedback = std::min(patch.delayFb, 0.65f);
        echoMix = patch.delayMix;

        reverb = patch.revMix > 0.0f;
        if (reverb)
        {
            updateReverbTaps(e, patch.revSize);
            reverb = e.reverbCacheLength >= 2;
        }
        reverbMix = patch.revMix;
        for (int j = 0; j < 8; ++j)
        {
            reverbLine[j] = e.reverbLines[j].data();
            reverbLength[j] = static_cast<int>(e.reverbLines[j].size());
            reverbTap[j] = e.reverbTap[j];
            reverbGain[j] = e.reverbGain[j];
        }
    }
};

// The running values of the chain, held in locals over a stretch.
struct EffectState
{
    float duckLevel, sendLow, chorusPhase;
    float delayDamp[2];
    alignas(16) float reverbDamp[8];
    int chorusWrite, delayWrite;
    alignas(16) int reverbWrite[8];

    explicit EffectState(const SynthEngine& e)
        : duckLevel(e.duckLevel), sendLow(e.sendLow), chorusPhase(e.chorusPhase),
          delayDamp{ e.delayDamp[0], e.delayDamp[1] }, chorusWrite(e.chorusWrite), delayWrite(e.delayWrite)
    {
        for (int j = 0; j < 8; ++j)
        {
            reverbDamp[j] = e.reverbDamp[j];
            reverbWrite[j] = e.reverbWrite[j];
        }
    }

    void storeTo(SynthEngine& e) const
    {
        e.duckLevel = duckLevel;
        e.sendLow = sendLow;
        e.chorusPhase = chorusPhase;
        e.delayDamp[0] = delayDamp[0];
        e.delayDamp[1] = delayDamp[1];
        e.chorusWrite = chorusWrite;
        e.delayWrite = delayWrite;
        for (int j = 0; j < 8; ++j)
        {
            e.reverbDamp[j] = reverbDamp[j];
            e.reverbWrite[j] = reverbWrite[j];
        }
    }
};

// Chorus: two taps swept in opposite directions between 5 and 11 ms by a 0.5 Hz sine.
VELMORAN_INLINE void chorus(const EffectSettings& s, EffectState& st, float mid, float& left, float& right)
{
    const int n = s.chorusLength;
    s.chorusLine[st.chorusWrite] = mid;

    st.chorusPhase += s.chorusStep;
    if (st.chorusPhase >= 1.0f)
        st.chorusPhase -= 1.0f;
    const float c = std::sin(twoPi * st.chorusPhase);

    const float position = static_cast<float>(st.chorusWrite);
    float tl = position - (0.008f + 0.003f * c) * s.sampleRate;
    while (tl < 0.0f)
        tl += static_cast<float>(n);
    float tr = position - (0.008f - 0.003f * c) * s.sampleRate;
    while (tr < 0.0f)
        tr += static_cast<float>(n);

    left += (readInterpolated(s.chorusLine, n, tl) - 0.4f * mid) * s.chorusAmount;
    right += (readInterpolated(s.chorusLine, n, tr) - 0.4f * mid) * s.chorusAmount;
    st.chorusWrite = nextIndex(st.chorusWrite, n);
}

// Ping-pong echo: the send enters the left line; each side's damped echo feeds the other side.
VELMORAN_INLINE void echo(const EffectSettings& s, EffectState& st, float send, float duck, float& left,
                          float& right)
{
    const int n = s.echoLength;
    const int read = delayedIndex(st.delayWrite, s.echoDelay, n);

    const float tappedLeft = s.echoLeft[read];
    const float tappedRight = s.echoRight[read];
    st.delayDamp[0] = flushTiny(tappedLeft + (st.delayDamp[0] - tappedLeft) * 0.4f);
    st.delayDamp[1] = flushTiny(tappedRight + (st.delayDamp[1] - tappedRight) * 0.4f);

    s.echoLeft[st.delayWrite] = flushTiny(s.echoFeedback * st.delayDamp[1] + send);
    s.echoRight[st.delayWrite] = flushTiny(s.echoFeedback * st.delayDamp[0]);
    st.delayWrite = nextIndex(st.delayWrite, n);

    left += st.delayDamp[0] * s.echoMix * duck;
    right += st.delayDamp[1] * s.echoMix * duck;
}

// Eight-line feedback delay network with a Householder feedback matrix and damped lines. Lines
// 0-3 and 4-7 run in the lanes of two vectors; the sums add the lines in order.
VELMORAN_INLINE void reverb(const EffectSettings& s, EffectState& st, float send, float duck, float& left,
                            float& right)
{
    using Ints = Simd<4>::Int;
    alignas(16) float o[8];
    const float* tap[8];
    for (int h = 0; h < 8; h += 4)
    {
        const Ints length = simd::load<Ints>(s.reverbLength + h);
        const Ints i = simd::load<Ints>(st.reverbWrite + h) - simd::load<Ints>(s.reverbTap + h);
        const Ints read = i < 0 ? i + length : i;
        for (int j = 0; j < 4; ++j)
            tap[h + j] = s.reverbLine[h + j] + read[j];
    }
    for (int h = 0; h < 8; h += 4)
    {
        const Lanes t = { *tap[h], *tap[h + 1], *tap[h + 2], *tap[h + 3] };
        const Lanes next = flushTinyLanes(t + (simd::load<Lanes>(st.reverbDamp + h) - t) * 0.4f);
        simd::store(st.reverbDamp + h, next);
        simd::store(o + h, simd::load<Lanes>(s.reverbGain + h) * next);
    }
    float sum = 0.0f;
    for (int j = 0; j < 8; ++j)
        sum += o[j];
    const float mean = sum * 0.25f;
    const float input = 0.3f * send;

    // Even lines take the send with the opposite sign: x - input is x + (-input) exactly.
    const Lanes signedInput = { -input, input, -input, input };
    for (int h = 0; h < 8; h += 4)
    {
        const Lanes written = flushTinyLanes(simd::load<Lanes>(o + h) - mean + signedInput);
        const Ints write = simd::load<Ints>(st.reverbWrite + h);
        for (int j = 0; j < 4; ++j)
            s.reverbLine[h + j][write[j]] = written[j];
        const Ints next = write + 1;
        simd::store(st.reverbWrite + h, next < simd::load<Ints>(s.reverbLength + h) ? next : Ints{});
    }

    const float wetL = (o[0] + o[2] + o[4] + o[6]) * 0.5f;
    const float wetR = (o[1] + o[3] + o[5] + o[7]) * 0.5f;
    left += wetL * s.reverbMix * duck;
    right += wetR * s.reverbMix * duck;
}

VELMORAN_INLINE void processSample(const EffectSettings& s, EffectState& st, float& left, float& right)
{
    float l = left;
    float r = right;

    if (s.distortion)
    {
        l = saturate(s.distGain * l) / s.distDiv;
        r = saturate(s.distGain * r) / s.distDiv;
    }

    const float mid = flushTiny((l + r) * 0.5f);
    const float level = std::fabs(mid);
    if (level > st.duckLevel)
        st.duckLevel += (level - st.duckLevel) * 0.01f;
    else
        st.duckLevel *= 0.9997f;
    st.duckLevel = flushTiny(st.duckLevel);

    if (s.chorus)
        chorus(s, st, mid, l, r);

    st.sendLow = flushTiny(st.sendLow + (mid - st.sendLow) * s.sendCoef);
    const float send = mid - st.sendLow;

    if (s.echo || s.reverb)
    {
        const float duck = 1.0f / (1.0f + 5.0f * st.duckLevel);
        if (s.echo)
            echo(s, st, send, duck, l, r);
        if (s.reverb)
            reverb(s, st, send, duck, l, r);
    }

    left = flushTiny(softClip(l));
    right = flushTiny(softClip(r));
}
}

void SynthEngine::processEffects(const Patch& patch, float bpm, float& left, float& right)
{
    effectsStretch(*this, patch, bpm, &left, &right, 1);
}

void effectsStretch(SynthEngine& engine, const Patch& patch, float bpm, float* left, float* right, int count)
{
    const EffectSettings settings(engine, patch, bpm);
    EffectState state(engine);
    for (int k = 0; k < count; ++k)
        processSample(settings, state, left[k], right[k]);
    state.storeTo(engine);
}
