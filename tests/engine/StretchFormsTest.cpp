// The stretch forms the engine renders with. Oscillators over a stretch against the per-sample
// calls they stand for, bit for bit; the filters of several voices side by side and the effect
// chain over a stretch, with their per-sample calls, against the stages written out
// plainly, to rounding.
#include "EffectChainProbe.h"
#include "FilterStateProbe.h"
#include "OscillatorStateProbe.h"
#include "PerSampleForms.h"
#include "ChoicePrinting.h"
#include "Filter.h"
#include "Random.h"
#include "SynthEngine.h"
#include "SyntheticWaveBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace
{
// Compares the stored bits rather than the values, so +0 and -0 count as different and two NaNs
// with the same bits count as equal; the bit-for-bit checks below depend on this, where == would
// accept -0 for +0 and reject every NaN.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}


// The effect chain written out plainly, one sample pair at a time, with its own lines
// and states: the engine's per-sample and stretch forms are both checked against it.
struct WrittenOutEffects
{
    // Turns the delay, chorus and reverb times, given in seconds, into sample counts, and scales
    // the send filter's coefficient.
    float sampleRate;
    // duckLevel follows the level of the mid signal, sendLow is the low-pass state that is
    // subtracted from mid to give the send, and chorusPhase stays in [0, 1).
    float duckLevel = 0.0f, sendLow = 0.0f, chorusPhase = 0.0f;
    float delayDamp[2] = {}, reverbDamp[8] = {};
    // Each line has its own write position, which advances by one on each sample that its effect
    // is on.
    int delayWrite = 0, chorusWrite = 0, reverbWrite[8] = {};
    // The two delay lines cross-feed each other; only the first one takes new input.
    std::vector<float> delayLines[2], reverbLines[8], chorusLine;

    explicit WrittenOutEffects(float rate) : sampleRate(rate)
    {
        for (auto& line : delayLines)
            line.assign(static_cast<size_t>(rate * 2.1f), 0.0f);
        for (auto& line : reverbLines)
            line.assign(static_cast<size_t>(rate * 0.2f + 8.0f), 0.0f);
        chorusLine.assign(static_cast<size_t>(rate * 0.05f), 0.0f);
    }

    // Reads the chorus line a fractional number of samples behind the write position, adding the
    // length until the position is not negative, then interpolates linearly. Example at 48000 with
    // chorusWrite 10 and a delay of about 384.48 samples: t is about -374.48 + 2400 = 2025.52, so
    // it returns about 0.48 × line[2025] + 0.52 × line[2026].
    float chorusTap(float delaySeconds) const
    {
        const int n = static_cast<int>(chorusLine.size());
        float t = static_cast<float>(chorusWrite) - delaySeconds * sampleRate;
        while (t < 0.0f)
            t += static_cast<float>(n);
        const int i = static_cast<int>(t);
        const float f = t - static_cast<float>(i);
        return (1.0f - f) * chorusLine[i % n] + f * chorusLine[(i + 1) % n];
    }

    // Works on one pair in place, in a fixed order: distortion, ducking follower, chorus, send
    // filter, delay, reverb, soft clip. A stage whose amount is zero is skipped, and its state and
    // write position do not move.
    void process(const Patch& p, float bpm, float& L, float& R)
    {
        // One tap time in seconds for each reverb line, stretched by revSize + 0.5.
        static const float tapTimes[8] = { 0.0297f, 0.0371f, 0.0411f, 0.0437f, 0.0533f, 0.0617f, 0.0683f, 0.0797f };
        if (p.dist > 0.0f)
        {
            // Drive in, then level back down: with dist 0.3, a = 2.8 and b = 1.45.
            const float a = 1.0f + 6.0f * p.dist, b = 1.0f + 1.5f * p.dist;
            L = saturate(a * L) / b;
            R = saturate(a * R) / b;
        }
        const float mid = (L + R) * 0.5f;
        // The follower rises by 1% of the gap when mid is above it and otherwise decays by a
        // factor of 0.9997 per sample.
        if (std::fabs(mid) > duckLevel)
            duckLevel += (std::fabs(mid) - duckLevel) * 0.01f;
        else
            duckLevel *= 0.9997f;
        // Applied only to the delay and reverb returns. A duckLevel of 0.2 gives 1 / (1 + 1) =
        // 0.5.
        const float duck = 1.0f / (1.0f + 5.0f * duckLevel);
        if (p.chorus > 0.0f)
        {
            // The new sample is written before the taps are read, and the write position advances
            // only after both reads.
            chorusLine[chorusWrite] = mid;
            chorusPhase += 0.5f / sampleRate;
            if (chorusPhase >= 1.0f)
                chorusPhase -= 1.0f;
            const float c = std::sin(6.28318531f * chorusPhase);
            // The two taps swing in opposite directions around 8 ms, by up to 3 ms each way. 0.4
            // of the dry mid is subtracted from each.
            L += (chorusTap(0.008f + 0.003f * c) - 0.4f * mid) * p.chorus;
            R += (chorusTap(0.008f - 0.003f * c) - 0.4f * mid) * p.chorus;
            chorusWrite = (chorusWrite + 1) % static_cast<int>(chorusLine.size());
        }
        // One-pole low-pass of mid with coefficient 1256.6371 / sampleRate, about 0.0262 at 48000.
        // The send is mid minus this, so only the part that the low-pass does not follow feeds the
        // delay and the reverb.
        sendLow += (mid - sendLow) * (1256.6371f / sampleRate);
        const float send = mid - sendLow;
        if (p.delayMix > 0.0f)
        {
            const int n = static_cast<int>(delayLines[0].size());
            // Delay time is given in beats: 0.25 × 60 / 126 ≈ 0.119 s, which is 5714 samples at
            // 48000. The clamp to [1, n − 1] keeps the read position off the write position.
            const int d = std::clamp(static_cast<int>(p.delayTime * 60.0f / bpm * sampleRate), 1, n - 1);
            // Adding n before the modulo keeps the index non-negative.
            const int read = (delayWrite - d + n) % n;
            // Damping low-pass: each state keeps 0.4 of its distance from the sample just read.
            delayDamp[0] = delayLines[0][read] + (delayDamp[0] - delayLines[0][read]) * 0.4f;
            delayDamp[1] = delayLines[1][read] + (delayDamp[1] - delayLines[1][read]) * 0.4f;
            // Feedback is capped at 0.65, so the test's 0.6 passes unchanged.
            const float fb = std::min(p.delayFb, 0.65f);
            // Cross-feed: left takes right's damped output plus the send, and right takes left's
            // damped output.
            delayLines[0][delayWrite] = fb * delayDamp[1] + send;
            delayLines[1][delayWrite] = fb * delayDamp[0];
            delayWrite = (delayWrite + 1) % n;
            L += delayDamp[0] * p.delayMix * duck;
            R += delayDamp[1] * p.delayMix * duck;
        }
        if (p.revMix > 0.0f)
        {
            float o[8];
            float sum = 0.0f;
            for (int j = 0; j < 8; ++j)
            {
                const int n = static_cast<int>(reverbLines[j].size());
                // Tap length in samples, capped at n − 2. Example at 48000 with revSize 0.2: 48000
                // × 0.0297 × 0.7 = 997.92, giving 997.
                const int tap = std::min(static_cast<int>(sampleRate * tapTimes[j] * (p.revSize + 0.5f)), n - 2);
                const float x = reverbLines[j][(reverbWrite[j] - tap + n) % n];
                reverbDamp[j] = x + (reverbDamp[j] - x) * 0.4f;
                // Gain falls with tap length: 10^(−3 × tap / rate / (4 × revSize + 1)). For tap
                // 997 at 48000 with revSize 0.2 this is 10^(−0.0346), about 0.923.
                o[j] = std::pow(10.0f, -3.0f * static_cast<float>(tap) / sampleRate / (4.0f * p.revSize + 1.0f))
                     * reverbDamp[j];
                sum += o[j];
            }
            // Subtracting a quarter of the sum of the eight outputs from each one applies the
            // matrix I − (2/8)·ones, a Householder reflection, before the outputs are written
            // back.
            const float S = sum * 0.25f;
            for (int j = 0; j < 8; ++j)
            {
                // The send enters every line, with sign −0.3 on even lines and +0.3 on odd lines.
                reverbLines[j][reverbWrite[j]] = o[j] - S + (j % 2 == 1 ? 0.3f : -0.3f) * send;
                reverbWrite[j] = (reverbWrite[j] + 1) % static_cast<int>(reverbLines[j].size());
            }
            // Even lines feed the left output and odd lines the right.
            L += (o[0] + o[2] + o[4] + o[6]) * 0.5f * p.revMix * duck;
            R += (o[1] + o[3] + o[5] + o[7]) * 0.5f * p.revMix * duck;
        }
        // Magnitudes above 0.8 are bent by tanh toward 0.99, keeping their sign. For example, 1.0
        // becomes about 0.8 + 0.19 × tanh(1.053) ≈ 0.949.
        for (float* x : { &L, &R })
            if (std::fabs(*x) > 0.8f)
                *x = std::copysign(0.8f + 0.19f * std::tanh((std::fabs(*x) - 0.8f) / 0.19f), *x);
    }
};

// One channel of the filter and warmth stage, written out plainly.
struct WrittenOutFilter
{
    // The ladder and diode use all four entries of s; scream and sweep use s[0] and s[1] as their
    // two integrator states. dc is the diode's slow follower, and warm1 and warm2 are the two
    // warmth poles.
    float s[4] = {}, dc = 0.0f, warm1 = 0.0f, warm2 = 0.0f;
    // 2048 entries, a power of two, so the index wraps with & 2047.
    float line[2048] = {};
    int write = 0;

    // Trapezoidal one-pole low-pass: it returns y = state + G·(v − state) and leaves state = y + t
    // for the next sample.
    static float onePole(float G, float v, float& state)
    {
        const float t = (v - state) * G;
        const float y = t + state;
        state = y + t;
        return y;
    }

    // An empty type skips the filter but still applies warmth. Comparing an empty optional with a
    // FilterType gives false, so no branch is taken.
    float process(std::optional<FilterType> type, float warmth, float sampleRate, float cutoff, float res,
                  float drive, float g, float x)
    {
        // Drive before the filter; a drive of 0 reduces this to saturate(x).
        const float K = saturate((1.0f + 3.0f * drive) * x) / (1.0f + drive);
        float out = K;
        if (type == FilterType::ladder)
        {
            // Four identical poles. The feedback is taken from s[3] before this sample updates it,
            // and the output gain of 1 + 2·res makes up level lost to the feedback.
            const float G = g / (1.0f + g);
            float v = saturate(K - 4.0f * res * s[3]);
            for (float& state : s)
                v = onePole(G, v, state);
            out = (1.0f + 2.0f * res) * v;
        }
        else if (type == FilterType::diode)
        {
            // dc slowly follows the last stage, and its value is subtracted from the feedback so
            // that an offset held in s[3] is not fed back.
            dc = dc + (s[3] - dc) * 0.004f;
            float v = saturate(1.3f * (K - (3.6f * res) * (s[3] - dc)));
            // Each pole gets its own fraction of g, so the four poles differ.
            const float scale[4] = { 1.0f, 0.98f, 0.9f, 0.82f };
            for (int n = 0; n < 4; ++n)
            {
                const float c = scale[n] * g;
                v = onePole(c / (1.0f + c), v, s[n]);
            }
            out = (1.0f + 0.35f * (3.6f * res)) * v;
        }
        else if (type == FilterType::scream || type == FilterType::sweep)
        {
            // Damping k runs from 2 at res 0 down to 0.04 at res 1; res 0.98 gives k = 0.0792.
            const float k = 2.0f - 1.96f * res;
            const float a1 = 1.0f / (1.0f + g * (g + k));
            const float a2 = g * a1, a3 = g * a2;
            const float e = K - s[1];
            const float band = a1 * s[0] + a2 * e;
            const float low = s[1] + a2 * s[0] + a3 * e;
            const bool saturating = type == FilterType::scream;
            // Trapezoidal state updates (2·output − old state). Only scream saturates the band
            // state and the output.
            s[0] = 2.0f * (saturating ? saturate(band) : band) - s[0];
            s[1] = 2.0f * low - s[1];
            out = saturating ? saturate(1.2f * low) : 1.3f * band;
        }
        else if (type == FilterType::comb)
        {
            // Delay is the rate divided by the cutoff, with the cutoff floored at 40 Hz and the
            // result clamped to [2, 2047]. At 48000, a 40 Hz cutoff gives 1200 samples and a 12030
            // Hz cutoff gives 3.
            const int d = std::clamp(static_cast<int>(sampleRate / std::max(cutoff, 40.0f)), 2, 2047);
            // Masking with 2047 also wraps a negative difference back into the 2048-entry line.
            const float y = line[(write - d) & 2047];
            // Feedback of 0.5 + 0.48·res, which is 0.9704 at res 0.98.
            line[write] = (0.5f + 0.48f * res) * y + K;
            write = (write + 1) & 2047;
            out = 0.6f * (y + K);
        }
        // Warmth corner frequency: warmth 0.4 gives 14000 × 2^(−1.04) ≈ 6815 Hz, and at 48000 a =
        // exp(−0.892) ≈ 0.41.
        const float fw = 14000.0f * std::exp2(-2.6f * warmth);
        const float a = std::exp(-6.28318531f * fw / sampleRate);
        // Two identical poles in series; warm2 is the output.
        warm1 = out + (warm1 - out) * a;
        warm2 = warm1 + (warm2 - warm1) * a;
        return warm2;
    }
};

// Draws 16 phases from the seed and sets the frequency to 180, the test's starting frequency. Two
// calls with one seed give two voices that start alike.
std::unique_ptr<Voice> oscillatorVoice(uint32_t seed)
{
    auto v = std::make_unique<Voice>();
    for (int i = 0; i < 8; ++i)
    {
        phasesA(*v)[i] = nextUnit(seed);
        phasesB(*v)[i] = nextUnit(seed);
    }
    VoiceProbe::frequency(*v) = 180.0f;
    return v;
}
}

// Every warp on A (with B's warp and count following), one to eight copies, both vector widths:
// stretches of constant frequency, a glide that changes it every sample, pitches whose steps
// exceed a cycle, and modulated inputs that change every stretch.
TEST(StretchForms, OscillatorStretchMatchesPerSampleCalls)
{
    for (const VectorWidth width : availableVectorWidths())
        for (const WarpMode mode : allChoices<WarpMode>())
            for (const int uni : { 1, 3, 8 })
            {
                SCOPED_TRACE(testing::Message() << "lanes " << vectorLanes(width)
                                                << " mode " << mode << " uni " << uni);
                Patch patch;
                patch.oscA.warp = mode;
                patch.oscA.uni = uni;
                patch.oscA.detune = 0.5f;
                // B's warp is three choices on from A's, so the two differ. B's copy count makes
                // the total nine copies: 8, 6 or 1 against A's 1, 3 or 8.
                patch.oscB.warp = choiceAt<WarpMode>((choiceIndex(mode) + 3) % choiceCount<WarpMode>);
                patch.oscB.uni = 9 - uni;
                patch.oscB.table = BankTable::vokal;
                patch.oscB.level = 0.6f;

                // A separate seed for each warp and count.
                const uint32_t seed = 0xBEEF00u + static_cast<uint32_t>(choiceIndex(mode) * 8 + uni);
                auto stretched = oscillatorVoice(seed);
                auto reference = oscillatorVoice(seed);
                uint32_t rng = 0x5EEDu;
                float frequency = 180.0f;
                bool exact = true;
                // Stops at the first mismatch, so one fault does not produce thousands of
                // failures.
                for (int stretch = 0; stretch < 120 && exact; ++stretch)
                {
                    // Stretches 6 to 9 of every ten glide. On stretches 5, 22, 39 and so on, the
                    // third input of each oscillator is pushed to ±70, except under bend.
                    const bool glide = stretch % 10 >= 6;
                    // The bend needs phases within a cycle.
                    const bool high = stretch % 17 == 5 && mode != WarpMode::bend;
                    float inputs[8];
                    for (int d = 0; d < 8; ++d)
                        inputs[d] = nextUnit(rng);
                    // Otherwise it lies within ±12. B's third input is A's negated.
                    inputs[2] = high ? 70.0f : 24.0f * (inputs[2] - 0.5f);
                    inputs[6] = -inputs[2];
                    // The stretched voice reads its inputs from its destination values, while the
                    // reference receives them as explicit arguments below.
                    std::memcpy(VoiceProbe::destValue(*stretched), inputs, sizeof inputs);

                    // Runs from 1 up to modulationTick samples, so stretches of every length
                    // occur.
                    const int count = 1 + stretch % modulationTick;
                    float freq[modulationTick];
                    for (int j = 0; j < count; ++j)
                    {
                        // Moves 2% of the way to 900 each sample, so 180 becomes 194.4 on the
                        // first gliding sample.
                        if (glide)
                            frequency += (900.0f - frequency) * 0.02f;
                        freq[j] = frequency;
                    }

                    float left[modulationTick] = {}, right[modulationTick] = {};
                    // One call renders all count samples of both oscillators.
                    VoiceProbe::renderOscillators(*stretched, patch, waveBank(), width, freq, left, right, count);
                    for (int j = 0; j < count && exact; ++j)
                    {
                        // The reference repeats the stretch one sample at a time, A then B, adding
                        // into the same l and r.
                        VoiceProbe::frequency(*reference) = freq[j];
                        float l = 0.0f, r = 0.0f;
                        renderOscillatorSample(*reference, patch.oscA, waveBank(), inputs[0], inputs[1], inputs[2],
                                               inputs[3], false, l, r, width);
                        renderOscillatorSample(*reference, patch.oscB, waveBank(), inputs[4], inputs[5], inputs[6],
                                               inputs[7], true, l, r, width);
                        exact = sameBits(left[j], l) && sameBits(right[j], r);
                        EXPECT_TRUE(exact) << "stretch " << stretch << " sample " << j;
                    }
                    // Phases and FM source must also agree, or the next stretch would start from
                    // different states.
                    exact = exact && sameBits(fmSource(*stretched), fmSource(*reference));
                    for (int i = 0; i < 8; ++i)
                        exact = exact && sameBits(phasesA(*stretched)[i], phasesA(*reference)[i])
                             && sameBits(phasesB(*stretched)[i], phasesB(*reference)[i]);
                    EXPECT_TRUE(exact) << "state after stretch " << stretch;
                }
            }
}

// One to eight voices with filter inputs that change at different samples, voices that end early,
// every filter type and none with warmth: filterVoiceChunks and filterSample against the filter
// written out plainly, left then right, sample by sample, voice by voice.
TEST(StretchForms, FiltersSideBySideMatchTheWrittenOutFilter)
{
    for (const VectorWidth width : availableVectorWidths())
        for (const std::optional<FilterType> type : filterTypesAndNone())
            for (const int voices : { 1, 3, 5, 8 })
            {
                SCOPED_TRACE(testing::Message() << "lanes " << vectorLanes(width)
                                                << " type " << type << " voices " << voices);
                Patch patch;
                patch.warmth = 0.4f;

                // With no filter the number is one past the last type index, so every case gets
                // its own seed.
                const int typeNumber = type ? choiceIndex(*type) : choiceCount<FilterType>;
                uint32_t rng = 0xF117u + static_cast<uint32_t>(typeNumber * 16 + voices);
                std::vector<std::unique_ptr<Voice>> side, alone;
                std::vector<VoiceChunk> chunks(voices);
                std::vector<Voice*> pointers;
                for (int k = 0; k < voices; ++k)
                {
                    // Alternating rates, so voices side by side run at different rates.
                    side.push_back(std::make_unique<Voice>(k % 2 == 0 ? 48000.0f : 44100.0f));
                    Voice& v = *side.back();
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        // Filter states, comb contents and comb write positions are random, so no
                        // filter starts at rest.
                        for (float& s : filterStages(v)[ch])
                            s = 0.2f * (nextUnit(rng) - 0.5f);
                        combWrite(v)[ch] = static_cast<int>(nextUnit(rng) * 2048.0f);
                        for (float& s : combLine(v)[ch])
                            s = 0.1f * (nextUnit(rng) - 0.5f);
                    }
                    // The copy is made before filterVoiceChunks changes the voice, so both forms
                    // start from the same state.
                    alone.push_back(std::make_unique<Voice>(v));
                    pointers.push_back(&v);

                    VoiceChunk& c = chunks[k];
                    // Voice 1 has 23 samples and voice 2 a single sample; the others run to
                    // maxLength less 0, 3 or 6.
                    c.length = k == 1 ? 23 : (k == 2 ? 1 : VoiceChunk::maxLength - 3 * (k % 3));
                    // In the loop below, the first segment starts at 0 and the second at 1 + (5k
                    // mod 15), which is 1, 6, 11, 1, … for k = 0, 1, 2, 3. Later segments start
                    // every modulationTick after that. Each segment holds the start, cutoff, res,
                    // drive and a coefficient of tan(0.05 to 1.45).
                    c.segments = 0;
                    // Ticks every 16 samples from a different first one for each voice.
                    for (int start = 0; start < c.length; start = start == 0 ? 1 + 5 * k % 15 : start + modulationTick)
                        c.filter[c.segments++] = { start, 30.0f + 12000.0f * nextUnit(rng), 0.98f * nextUnit(rng),
                                                   nextUnit(rng), std::tan(0.05f + 1.4f * nextUnit(rng)) };
                    for (int j = 0; j < c.length; ++j)
                    {
                        c.left[j] = 3.0f * (nextUnit(rng) - 0.5f);
                        c.right[j] = 3.0f * (nextUnit(rng) - 0.5f);
                    }
                }
                // Keeps the dry inputs, because filterVoiceChunks overwrites left and right in
                // chunks.
                std::vector<VoiceChunk> inputs = chunks;
                filterVoiceChunks(pointers.data(), chunks.data(), voices, patch, type, width);

                for (int k = 0; k < voices; ++k)
                {
                    Voice& v = *alone[k];
                    WrittenOutFilter written[2];
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        // The written filter starts from the copy's state, which equals the
                        // voice's starting state.
                        std::copy(filterStages(v)[ch], filterStages(v)[ch] + 4, written[ch].s);
                        std::copy(combLine(v)[ch], combLine(v)[ch] + 2048, written[ch].line);
                        written[ch].write = combWrite(v)[ch];
                    }
                    const VoiceChunk& in = inputs[k];
                    int segment = 0;
                    bool close = true;
                    for (int j = 0; j < in.length && close; ++j)
                    {
                        // Moves to the last segment whose start is at or before sample j.
                        while (segment + 1 < in.segments && in.filter[segment + 1].start <= j)
                            ++segment;
                        const VoiceChunk::FilterInputs& f = in.filter[segment];
                        // The per-sample call is given none of these values, so they are placed in
                        // the voice before each sample.
                        VoiceProbe::destValue(v)[modDest::cutoff] = f.cutoff;
                        VoiceProbe::destValue(v)[modDest::resonance] = f.res;
                        VoiceProbe::destValue(v)[modDest::drive] = f.drive;
                        VoiceProbe::filterCoef(v) = f.coef;
                        const float x[2] = { in.left[j], in.right[j] };
                        const float side[2] = { chunks[k].left[j], chunks[k].right[j] };
                        for (int ch = 0; ch < 2; ++ch)
                        {
                            const float expected = written[ch].process(type, patch.warmth, VoiceProbe::sampleRate(v),
                                                                       f.cutoff, f.res, f.drive, f.coef, x[ch]);
                            // Relative tolerance of 1e-5, measured against at least 1.0.
                            const float tolerance = 1e-5f * std::max(1.0f, std::fabs(expected));
                            // Left before right on the same voice, in the same order as the
                            // written filter.
                            const float single = filterSample(v, patch, type, x[ch], ch, width);
                            close = close && std::fabs(side[ch] - expected) <= tolerance
                                 && std::fabs(single - expected) <= tolerance;
                            EXPECT_NEAR(side[ch], expected, tolerance) << "voice " << k << " sample " << j;
                            EXPECT_NEAR(single, expected, tolerance) << "voice " << k << " sample " << j;
                        }
                    }
                    // After the whole chunk, the side-by-side states must match the written
                    // filter's states.
                    const Voice& s = *side[k];
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        for (int n = 0; n < 4; ++n)
                            EXPECT_NEAR(filterStages(s)[ch][n], written[ch].s[n],
                                        1e-5f * std::max(1.0f, std::fabs(written[ch].s[n])))
                                << "voice " << k;
                        EXPECT_NEAR(diodeDc(s)[ch], written[ch].dc, 1e-5f) << "voice " << k;
                        EXPECT_NEAR(warmState2(s)[ch], written[ch].warm2, 1e-5f) << "voice " << k;
                        EXPECT_EQ(combWrite(s)[ch], written[ch].write) << "voice " << k;
                    }
                }
            }
}

// Every effect on, at two rates: the chain over stretches and pair by pair against the effect chain
// written out plainly, sample by sample, and their states against each other.
TEST(StretchForms, EffectsStretchMatchesTheWrittenOutChain)
{
    for (const float rate : { 44100.0f, 48000.0f })
    {
        Patch patch;
        patch.dist = 0.3f;
        patch.chorus = 0.6f;
        patch.delayMix = 0.4f;
        patch.delayFb = 0.6f;
        patch.delayTime = 0.25f;
        patch.revMix = 0.5f;
        patch.revSize = 0.2f;
        SynthEngine stretched, single;
        stretched.prepare(rate, nullptr);
        single.prepare(rate, nullptr);
        WrittenOutEffects written(rate);

        uint32_t rng = 0xEFFEC7u;
        std::vector<float> left(300), right(300);
        bool close = true;
        for (int block = 0; block < 200 && close; ++block)
        {
            // Block lengths vary from 1 to 300: block 1 has 38 samples and block 9 has 35.
            const int count = 1 + (block * 37) % 300;
            for (int i = 0; i < count; ++i)
            {
                // From block 120 on the input is silent, so only the delay and reverb tails and
                // the ducking decay are compared.
                left[i] = block < 120 ? 2.0f * (nextUnit(rng) - 0.5f) : 0.0f;
                right[i] = block < 120 ? 2.0f * (nextUnit(rng) - 0.5f) : 0.0f;
            }
            // The stretch works on these copies in place, while left and right keep the dry input
            // for the other two forms.
            std::vector<float> l = left, r = right;
            SynthEngineProbe::effects(stretched).process(patch, 126.0f, l.data(), r.data(), count,
                                                         SynthEngineProbe::vectorWidth(stretched));
            for (int i = 0; i < count && close; ++i)
            {
                float x = left[i], y = right[i];
                // The per-sample form runs on its own engine, so its state is separate from the
                // stretch's.
                effectsSample(single, patch, 126.0f, x, y);
                float ex = left[i], ey = right[i];
                written.process(patch, 126.0f, ex, ey);
                // All three forms must agree within 1e-5 at each sample.
                close = std::fabs(l[i] - ex) <= 1e-5f && std::fabs(r[i] - ey) <= 1e-5f && std::fabs(x - ex) <= 1e-5f
                     && std::fabs(y - ey) <= 1e-5f;
                EXPECT_TRUE(close) << "rate " << rate << " block " << block << " sample " << i << ": stretch " << l[i]
                                   << ", " << r[i] << ", per sample " << x << ", " << y << ", written out " << ex
                                   << ", " << ey;
            }
        }
        // Write positions must be equal exactly, for both engines.
        EXPECT_EQ(effectState(stretched).delayWrite, written.delayWrite);
        EXPECT_EQ(effectState(stretched).chorusWrite, written.chorusWrite);
        EXPECT_EQ(effectState(single).delayWrite, written.delayWrite);
        EXPECT_EQ(effectState(single).chorusWrite, written.chorusWrite);
        for (int j = 0; j < 8; ++j)
        {
            EXPECT_EQ(effectState(stretched).reverbWrite[j], written.reverbWrite[j]);
            EXPECT_EQ(effectState(single).reverbWrite[j], written.reverbWrite[j]);
        }
        // Only the stretched engine's follower and phase are checked here.
        EXPECT_NEAR(effectState(stretched).duckLevel, written.duckLevel, 1e-6f);
        EXPECT_NEAR(effectState(stretched).chorusPhase, written.chorusPhase, 1e-6f);
    }
}

// Voices rendered together, their modulation steps taken side by side, against the same voices
// rendered one at a time: one, three and eight voices, in groups whose ticks fall on different
// samples and with one voice at another rate, every LFO shape in turn on every LFO, the rhythm
// lanes, glide, and a voice that ends within a chunk. Every sample, filter input and destination
// value, bit for bit.
TEST(StretchForms, VoicesRenderedTogetherMatchEachRenderedAlone)
{
    const WavetableBank& bank = waveBank();
    for (const int voices : { 1, 3, 8 })
        for (int shape = 0; shape < choiceCount<LfoShape>; ++shape)
        {
            SCOPED_TRACE(testing::Message() << "voices " << voices << " first shape " << shape);
            Patch patch;
            patch.glide = 0.02f;
            patch.sub = 0.2f;
            patch.noise = 0.05f;
            patch.oscA.uni = 3;
            patch.env[0].release = 0.01f;
            for (int n = 0; n < 4; ++n)
            {
                // LFO n takes shape (shape + n) mod the shape count, so over the loop every LFO
                // meets every shape.
                patch.lfo[n].shape = choiceAt<LfoShape>((shape + n) % choiceCount<LfoShape>);
                patch.lfo[n].sync = n % 2 == 0;
                patch.lfo[n].rate = 3.0f + 5.0f * static_cast<float>(n);
                patch.lfo[n].smooth = n == 1 ? 0.5f : 0.0f;
            }
            // One route from each source, to destination (7s mod count), with the amount falling
            // by 0.04 per source.
            for (int s = 0; s < modSource::count; ++s)
                patch.addRoute(choiceAt<ModSource>(s), choiceAt<ModDest>((s * 7) % modDest::count),
                               0.3f - 0.04f * static_cast<float>(s));

            std::vector<std::unique_ptr<Voice>> together, alone;
            std::vector<Voice*> pointers;
            for (int k = 0; k < voices; ++k)
            {
                // Voice 2 runs at 44100 and all others at 48000.
                together.push_back(std::make_unique<Voice>(k == 2 ? 44100.0f : 48000.0f));
                Voice& v = *together.back();
                v.startNote(patch, 40 + 5 * k, 0.3f + 0.08f * static_cast<float>(k), 200.0f);
                // Ticks on two different samples: the last three voices 7 samples on.
                float l[VoiceChunk::maxLength] = {}, r[VoiceChunk::maxLength] = {};
                // A first render before the test begins. The last argument shifts voices 5 to 7 by
                // 7 samples, so their ticks fall on other samples.
                renderVoice(v, patch, bank, 120.0f, 0.0, 0.3f, l, r, k < 5 ? 0 : 7);
                // With the 0.01 release set above, voice 1 ends within the chunks that follow.
                if (k == 1)
                    v.releaseNote(45);  // ends within the chunks below
                // Copied after the first render, so both forms continue from the same state.
                alone.push_back(std::make_unique<Voice>(v));
                pointers.push_back(&v);
            }

            // Each form has its own lane caches, so neither reads hits cached by the other.
            LaneHitCache togetherLanes[VoiceChunk::maxLength / modulationTick][3];
            LaneHitCache aloneLanes[VoiceChunk::maxLength / modulationTick][3];
            const int sets = VoiceChunk::maxLength / modulationTick;
            // Chunks of maxLength each, from offset 0 up to 2560.
            for (int offset = 0; offset < 2560; offset += VoiceChunk::maxLength)
            {
                std::vector<VoiceChunk> side(voices), single(voices);
                // All voices are rendered in one call, side by side, at the widest width.
                Voice::renderChunks(pointers.data(), side.data(), voices, patch, bank, 120.0f, 0.0, 0.3f,
                                    widestVectorWidth(), offset, 5000, { &togetherLanes[0][0], sets });
                for (int k = 0; k < voices; ++k)
                    alone[k]->renderChunk(patch, bank, 120.0f, 0.0, 0.3f, widestVectorWidth(), offset, 5000,
                                          { &aloneLanes[0][0], sets }, single[k]);
                for (int k = 0; k < voices; ++k)
                {
                    const VoiceChunk& a = side[k];
                    const VoiceChunk& b = single[k];
                    // ASSERT ends the case at the first mismatch, so the loops below never index
                    // past a shorter chunk.
                    ASSERT_EQ(a.length, b.length) << "voice " << k << " offset " << offset;
                    ASSERT_EQ(a.segments, b.segments) << "voice " << k << " offset " << offset;
                    for (int j = 0; j < a.length; ++j)
                        ASSERT_TRUE(sameBits(a.left[j], b.left[j]) && sameBits(a.right[j], b.right[j])
                                    && sameBits(a.gain[j], b.gain[j]) && sameBits(a.panLeft[j], b.panLeft[j]))
                            << "voice " << k << " offset " << offset << " sample " << j;
                    for (int s = 0; s < a.segments; ++s)
                        ASSERT_TRUE(a.filter[s].start == b.filter[s].start
                                    && sameBits(a.filter[s].cutoff, b.filter[s].cutoff)
                                    && sameBits(a.filter[s].coef, b.filter[s].coef)
                                    && sameBits(a.filter[s].res, b.filter[s].res))
                            << "voice " << k << " offset " << offset << " segment " << s;
                    // Only destinations below modDest::fine are compared.
                    for (int d = 0; d < modDest::fine; ++d)
                        ASSERT_TRUE(
                            sameBits(VoiceProbe::destValue(*together[k])[d], VoiceProbe::destValue(*alone[k])[d]))
                            << "voice " << k << " destination " << d;
                }
            }
            // With more than one voice, voice 1 was released and must have stopped by now.
            if (voices > 1)
            {
                EXPECT_FALSE(together[1]->isSounding());
            }
        }
}
