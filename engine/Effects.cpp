#include "Filter.h"
#include "SynthEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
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
float readInterpolated(const std::vector<float>& line, int n, float t)
{
    int i = static_cast<int>(t);
    const float f = t - static_cast<float>(i);
    if (i >= n)
        i -= n;
    return (1.0f - f) * line[i] + f * line[nextIndex(i, n)];
}

// Chorus: two taps swept in opposite directions between 5 and 11 ms by a 0.5 Hz sine.
void chorus(SynthEngine& e, float amount, float mid, float& left, float& right)
{
    const int n = static_cast<int>(e.chorusLine.size());
    e.chorusLine[e.chorusWrite] = mid;

    e.chorusPhase += 0.5f / e.sampleRate;
    if (e.chorusPhase >= 1.0f)
        e.chorusPhase -= 1.0f;
    const float c = std::sin(twoPi * e.chorusPhase);

    const float position = static_cast<float>(e.chorusWrite);
    float tl = position - (0.008f + 0.003f * c) * e.sampleRate;
    while (tl < 0.0f)
        tl += static_cast<float>(n);
    float tr = position - (0.008f - 0.003f * c) * e.sampleRate;
    while (tr < 0.0f)
        tr += static_cast<float>(n);

    left += (readInterpolated(e.chorusLine, n, tl) - 0.4f * mid) * amount;
    right += (readInterpolated(e.chorusLine, n, tr) - 0.4f * mid) * amount;
    e.chorusWrite = nextIndex(e.chorusWrite, n);
}

// Echo delay in samples: the beat length at the tempo, clamped to 1..n-1 before the conversion.
int echoDelay(float beats, float bpm, float sampleRate, int n)
{
    const float q = beats * 60.0f / bpm * sampleRate;
    if (q >= static_cast<float>(n - 1))
        return std::max(n - 1, 1);
    return q >= 1.0f ? static_cast<int>(q) : 1;
}

// Ping-pong echo: the send enters the left line; each side's damped echo feeds the other side.
void echo(SynthEngine& e, const Patch& patch, float bpm, float send, float duck, float& left, float& right)
{
    std::vector<float>& lineL = e.delayLines[0];
    std::vector<float>& lineR = e.delayLines[1];
    const int n = static_cast<int>(lineL.size());
    const int d = echoDelay(patch.delayTime, bpm, e.sampleRate, n);
    const int read = delayedIndex(e.delayWrite, d, n);

    e.delayDamp[0] = flushTiny(lineL[read] + (e.delayDamp[0] - lineL[read]) * 0.4f);
    e.delayDamp[1] = flushTiny(lineR[read] + (e.delayDamp[1] - lineR[read]) * 0.4f);

    const float fb = std::min(patch.delayFb, 0.65f);
    lineL[e.delayWrite] = flushTiny(fb * e.delayDamp[1] + send);
    lineR[e.delayWrite] = flushTiny(fb * e.delayDamp[0]);
    e.delayWrite = nextIndex(e.delayWrite, n);

    left += e.delayDamp[0] * patch.delayMix * duck;
    right += e.delayDamp[1] * patch.delayMix * duck;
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

// Eight-line feedback delay network with a Householder feedback matrix and damped lines.
void reverb(SynthEngine& e, const Patch& patch, float send, float duck, float& left, float& right)
{
    updateReverbTaps(e, patch.revSize);
    if (e.reverbCacheLength < 2)
        return;

    float o[8];
    float sum = 0.0f;
    for (int j = 0; j < 8; ++j)
    {
        const std::vector<float>& line = e.reverbLines[j];
        const int n = static_cast<int>(line.size());
        const float tapped = line[delayedIndex(e.reverbWrite[j], e.reverbTap[j], n)];
        e.reverbDamp[j] = flushTiny(tapped + (e.reverbDamp[j] - tapped) * 0.4f);
        o[j] = e.reverbGain[j] * e.reverbDamp[j];
        sum += o[j];
    }
    const float s = sum * 0.25f;
    const float input = 0.3f * send;

    for (int j = 0; j < 8; ++j)
    {
        std::vector<float>& line = e.reverbLines[j];
        const int n = static_cast<int>(line.size());
        line[e.reverbWrite[j]] = flushTiny((j & 1) ? o[j] - s + input : o[j] - s - input);
        e.reverbWrite[j] = nextIndex(e.reverbWrite[j], n);
    }

    const float wetL = (o[0] + o[2] + o[4] + o[6]) * 0.5f;
    const float wetR = (o[1] + o[3] + o[5] + o[7]) * 0.5f;
    left += wetL * patch.revMix * duck;
    right += wetR * patch.revMix * duck;
}

// Passes magnitudes up to 0.8 unchanged and bends larger ones smoothly towards 0.99.
float softClip(float x)
{
    const float m = std::fabs(x);
    if (!(m > 0.8f))
        return x;
    return std::copysign(0.8f + 0.19f * std::tanh((m - 0.8f) / 0.19f), x);
}
}

void SynthEngine::processEffects(const Patch& patch, float bpm, float& left, float& right)
{
    float l = left;
    float r = right;

    if (patch.dist > 0.0f)
    {
        const float a = 1.0f + 6.0f * patch.dist;
        const float b = 1.0f + 1.5f * patch.dist;
        l = saturate(a * l) / b;
        r = saturate(a * r) / b;
    }

    const float mid = flushTiny((l + r) * 0.5f);
    const float level = std::fabs(mid);
    if (level > duckLevel)
        duckLevel += (level - duckLevel) * 0.01f;
    else
        duckLevel *= 0.9997f;
    duckLevel = flushTiny(duckLevel);
    const float duck = 1.0f / (1.0f + 5.0f * duckLevel);

    if (patch.chorus > 0.0f && !chorusLine.empty())
        chorus(*this, patch.chorus, mid, l, r);

    sendLow = flushTiny(sendLow + (mid - sendLow) * (1256.6371f / sampleRate));
    const float send = mid - sendLow;

    if (patch.delayMix > 0.0f && !delayLines[0].empty() && delayLines[1].size() == delayLines[0].size())
        echo(*this, patch, bpm, send, duck, l, r);

    if (patch.revMix > 0.0f)
        reverb(*this, patch, send, duck, l, r);

    left = flushTiny(softClip(l));
    right = flushTiny(softClip(r));
}
