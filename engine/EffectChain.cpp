#include "EffectChain.h"
#include "Filter.h"
#include "SimdLanes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

// The effect chain, with each sample pair's result that of the chain run one pair at a time. What
// stays the same over a stretch (the settings, the line lengths, the echo delay, the reverb taps
// and gains) is gathered once per stretch, and the running states are held in locals while the
// stretch runs.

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

// Resizes a line to a length formed in single precision and truncated; every sample becomes 0.
void resizeLine(std::vector<float>& line, float length)
{
    line.assign(static_cast<size_t>(length), 0.0f);
}

int wrapIndex(int index, size_t length)
{
    return (length == 0 || index < 0 || static_cast<size_t>(index) >= length) ? 0 : index;
}
}

void EffectChain::prepare(float newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto& line : delayLines)
        resizeLine(line, sampleRate * 2.1f);
    for (auto& line : reverbLines)
        resizeLine(line, sampleRate * 0.2f + 8.0f);
    resizeLine(chorusLine, sampleRate * 0.05f);

    // Shorter lines after a lower rate: keep every write index inside its line.
    state.delayWrite = wrapIndex(state.delayWrite, delayLines[0].size());
    state.chorusWrite = wrapIndex(state.chorusWrite, chorusLine.size());
    for (int i = 0; i < 8; ++i)
        state.reverbWrite[i] = wrapIndex(state.reverbWrite[i], reverbLines[i].size());
}

void EffectChain::updateReverbTaps(float size)
{
    size_t length = reverbLines[0].size();
    for (const auto& line : reverbLines)
        length = std::min(length, line.size());
    if (size == reverbCacheSize && sampleRate == reverbCacheRate && length == reverbCacheLength)
        return;

    const int limit = static_cast<int>(length) - 2;
    for (int j = 0; j < 8; ++j)
    {
        const float q = sampleRate * reverbTapTimes[j] * (size + 0.5f);
        // Clamped before the conversion; never negative, never past the line.
        const int tap = q >= static_cast<float>(limit) ? limit : (q > 0.0f ? static_cast<int>(q) : 0);
        reverbTap[j] = tap;
        reverbGain[j] = std::pow(10.0f, -3.0f * static_cast<float>(tap) / sampleRate / (4.0f * size + 1.0f));
    }
    reverbCacheSize = size;
    reverbCacheRate = sampleRate;
    reverbCacheLength = length;
}

// Everything the chain reads that stays the same over a stretch.
struct EffectChain::Settings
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
    int reverbLength[8];
    int reverbTap[8];
    alignas(32) float reverbGain[8];

    Settings(EffectChain& e, const Patch& patch, float bpm)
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
            e.updateReverbTaps(patch.revSize);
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

using EffectSettings = EffectChain::Settings;

namespace
{
// Passes magnitudes up to 0.8 unchanged and bends larger ones smoothly towards 0.99.
inline float softClip(float x)
{
    const float m = std::fabs(x);
    if (!(m > 0.8f))
        return x;
    return std::copysign(0.8f + 0.19f * std::tanh((m - 0.8f) / 0.19f), x);
}

// The chorus's 0.5 Hz sweep over count samples into sweep[k], its phase moved on by them; formed
// ahead of the samples, so that their loop makes no library call.
void chorusSweep(const EffectSettings& s, EffectState& st, float* sweep, int count)
{
    float phase = st.chorusPhase;
    for (int k = 0; k < count; ++k)
    {
        phase += s.chorusStep;
        if (phase >= 1.0f)
            phase -= 1.0f;
        sweep[k] = std::sin(twoPi * phase);
    }
    st.chorusPhase = phase;
}

// Chorus: two taps swept in opposite directions between 5 and 11 ms by the sweep c.
VELMORAN_INLINE void chorus(const EffectSettings& s, EffectState& st, float mid, float c, float& left, float& right)
{
    const int n = s.chorusLength;
    s.chorusLine[st.chorusWrite] = mid;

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

// Samples per reverb block: the network's lines are read at least a block behind where they are
// written, so a block's reads never see its own writes.
constexpr int reverbBlock = 8;
using Block = Simd<reverbBlock>::Float;

// The samples of a circular line from index `at` on, count of them (at most a block; the rest 0).
VELMORAN_INLINE Block readLine(const float* line, int n, int at, int count)
{
    if (count == reverbBlock && at + reverbBlock <= n)
        return simd::load<Block>(line + at);
    Block x = {};
    for (int k = 0; k < count; ++k, at = nextIndex(at, n))
        x[k] = line[at];
    return x;
}

VELMORAN_INLINE void writeLine(float* line, int n, int at, Block x, int count)
{
    if (count == reverbBlock && at + reverbBlock <= n)
        return simd::store(line + at, x);
    for (int k = 0; k < count; ++k, at = nextIndex(at, n))
        line[at] = x[k];
}

// Eight-line feedback delay network with a Householder feedback matrix and damped lines, over
// count samples (at most a block, and no more than the shortest tap) with their sends and duck
// gains; adds the returns to left[k] and right[k]. The eight lines' taps are read sample by
// sample along each line, turned into one vector per sample with the lines in its lanes for the
// damping, and back into one vector per line with the samples in its lanes for the sums, which
// add the lines in order.
VELMORAN_INLINE void reverb(const EffectSettings& s, EffectState& st, const float* send, const float* duck,
                            float* left, float* right, int count)
{
    Block line[8];
    for (int j = 0; j < 8; ++j)
        line[j] = readLine(s.reverbLine[j], s.reverbLength[j],
                           delayedIndex(st.reverbWrite[j], s.reverbTap[j], s.reverbLength[j]), count);
    simd::transpose<Block>(line);  // line[k]: the eight taps of sample k
    const Block gain = simd::load<Block>(s.reverbGain);
    Block damp = simd::load<Block>(st.reverbDamp);
    for (int k = 0; k < count; ++k)
    {
        damp = flushTinyLanesOnChain(line[k] + (damp - line[k]) * 0.4f);
        line[k] = gain * damp;
    }
    simd::store(st.reverbDamp, damp);
    simd::transpose<Block>(line);  // line[j]: line j's outputs o_j of every sample

    Block sum = Block{} + line[0];
    for (int j = 1; j < 8; ++j)
        sum = sum + line[j];
    const Block mean = sum * 0.25f;
    const Block input = 0.3f * simd::load<Block>(send);
    // Even lines take the send with the opposite sign: x - input is x + (-input) exactly.
    for (int j = 0; j < 8; ++j)
    {
        writeLine(s.reverbLine[j], s.reverbLength[j], st.reverbWrite[j],
                  flushTinyLanes(line[j] - mean + (j % 2 == 1 ? input : -input)), count);
        st.reverbWrite[j] = (st.reverbWrite[j] + count) % s.reverbLength[j];
    }

    const Block wetL = (line[0] + line[2] + line[4] + line[6]) * 0.5f;
    const Block wetR = (line[1] + line[3] + line[5] + line[7]) * 0.5f;
    for (int k = 0; k < count; ++k)
    {
        left[k] += wetL[k] * s.reverbMix * duck[k];
        right[k] += wetR[k] * s.reverbMix * duck[k];
    }
}

// The stages up to the reverb over a piece of at most a block, stage after stage: distortion,
// mid, follower, send, chorus and echo. Each sample passes the stages in the chain's order, and no
// stage reads what a later one writes, so this is the chain's order sample by sample. Gives the
// sends and, where echo or reverb use them, the duck gains.
VELMORAN_INLINE void beforeReverb(const EffectSettings& s, EffectState& st, float* left, float* right, float* send,
                                  float* duck, const float* sweep, int count)
{
    if (s.distortion)
    {
        if (count == reverbBlock)
            for (float* x : { left, right })
                simd::store(x, saturate(s.distGain * simd::load<Block>(x)) / s.distDiv);
        else
            for (int k = 0; k < count; ++k)
            {
                left[k] = saturate(s.distGain * left[k]) / s.distDiv;
                right[k] = saturate(s.distGain * right[k]) / s.distDiv;
            }
    }

    float mid[reverbBlock];
    for (int k = 0; k < count; ++k)
        mid[k] = flushTiny((left[k] + right[k]) * 0.5f);

    // The follower and the send run on every sample, whatever the settings.
    float duckLevel = st.duckLevel;
    float sendLow = st.sendLow;
    for (int k = 0; k < count; ++k)
    {
        const float level = std::fabs(mid[k]);
        duckLevel = flushTiny(level > duckLevel ? duckLevel + (level - duckLevel) * 0.01f : duckLevel * 0.9997f);
        duck[k] = duckLevel;
        sendLow = flushTiny(sendLow + (mid[k] - sendLow) * s.sendCoef);
        send[k] = mid[k] - sendLow;
    }
    st.duckLevel = duckLevel;
    st.sendLow = sendLow;

    if (s.chorus)
        for (int k = 0; k < count; ++k)
            chorus(s, st, mid[k], sweep[k], left[k], right[k]);

    if (s.echo || s.reverb)
    {
        for (int k = 0; k < count; ++k)
            duck[k] = 1.0f / (1.0f + 5.0f * duck[k]);
        if (s.echo)
            for (int k = 0; k < count; ++k)
                echo(s, st, send[k], duck[k], left[k], right[k]);
    }
}
}

namespace
{
// Samples whose chorus sweep is formed at a time.
constexpr int sweepLength = 64;

// The stretch in stretches of the chorus sweep, each in pieces of at most a reverb block: the dry
// stages and the echo, the reverb over the piece, then the soft clip.
VELMORAN_INLINE void runEffects(const EffectSettings& settings, EffectState& runningState, float* left,
                                float* right, int count)
{
    EffectState state = runningState;  // a local the compiler can hold in registers
    int block = reverbBlock;
    for (int j = 0; j < 8 && settings.reverb; ++j)
        block = std::min(block, std::max(settings.reverbTap[j], 1));
    float sweep[sweepLength];
    for (int from = 0; from < count; from += sweepLength)
    {
        const int length = std::min(count - from, sweepLength);
        if (settings.chorus)
            chorusSweep(settings, state, sweep, length);
        for (int start = 0; start < length; start += block)
        {
            const int n = std::min(length - start, block);
            float* l = left + from + start;
            float* r = right + from + start;
            alignas(32) float send[reverbBlock] = {};
            float duck[reverbBlock];
            beforeReverb(settings, state, l, r, send, duck, sweep + start, n);
            if (settings.reverb)
                reverb(settings, state, send, duck, l, r, n);
            if (n == reverbBlock)
            {
                // Nothing above the clipper's knee: the block passes with tiny values flushed.
                const Block bl = simd::load<Block>(l);
                const Block br = simd::load<Block>(r);
                if (!simd::anyOf<simd::IntOf<Block>>((simd::absOf(bl) > 0.8f) | (simd::absOf(br) > 0.8f)))
                {
                    simd::store(l, flushTinyLanes(bl));
                    simd::store(r, flushTinyLanes(br));
                    continue;
                }
            }
            for (int k = 0; k < n; ++k)
            {
                l[k] = flushTiny(softClip(l[k]));
                r[k] = flushTiny(softClip(r[k]));
            }
        }
    }
    runningState = state;
}

void runEffectsPortable(const EffectSettings& settings, EffectState& state, float* left, float* right, int count)
{
    runEffects(settings, state, left, right, count);
}

VELMORAN_TARGET_AVX2 void runEffectsWide(const EffectSettings& settings, EffectState& state, float* left,
                                         float* right, int count)
{
    runEffects(settings, state, left, right, count);
}
}

void EffectChain::process(const Patch& patch, float bpm, float* left, float* right, int count, VectorWidth width)
{
    const Settings settings(*this, patch, bpm);
    byVectorWidth(
        width, [&] { runEffectsPortable(settings, state, left, right, count); },
        [&] { runEffectsWide(settings, state, left, right, count); });
}
