/*
 * Builds the reference cases, renders each through a fresh SynthEngine with a fixed note script,
 * and measures a render against a stored one. cases() pairs generated, coverage and worst-case
 * patches with sample rates and a frame count from framesFor. render() plays the same notes for
 * every case in stretches of cycling length. compare() reduces a render to an error spread and
 * level() to a gain. Signals are stored as little-endian half floats by writeSignal and read back
 * by readSignal, through toHalf and fromHalf.
 */
#include "ReferenceRenders.h"

#include "BenchmarkPatches.h"
#include "PatchGenerator.h"
#include "SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace reference
{
namespace
{
// The fixed tempo sets the echo length in framesFor and the beat position passed to every
// renderBlock.
constexpr float bpm = 126.0f;

// A dry sound renders its notes and release. With echo or reverb on, the render holds at least
// half a second, for the reverb's build-up, and the echo of the notes twice over.
int framesFor(const Patch& p, float rate)
{
    // A sound with neither echo nor reverb stops after the notes and their release.
    if (p.delayMix <= 0.0f && p.revMix <= 0.0f)
        return shortFrames;
    // delayTime is in beats: 0.25 beats at 126 BPM and 48000 Hz is 0.25 * 60 / 126 * 48000 ≈ 5714
    // frames.
    const int echo = p.delayMix > 0.0f ? static_cast<int>(p.delayTime * 60.0f / bpm * rate) : 0;
    // Taking that case, max(4096 + 2 * 5714, 24000) gives 24000 frames, so the half-second floor
    // wins; only a longer echo lifts the first term above it.
    return std::max(shortFrames + 2 * echo, static_cast<int>(0.5f * rate));
}

// Sound k of seven that between them take every warp (all on B, all but "Kross" on A), every
// filter type, every LFO shape with and without smoothing, glide, mono, a moving pan, high pitches
// and short releases that end voices inside a stretch. Steps of more than a cycle per sample are
// left to the oscillator's own tests: the phase then grows without bound and its rounding decides
// the sound.
Patch coveragePatch(int k)
{
    const float f = static_cast<float>(k);
    Patch p;
    // "Kross" on A too (k = 6) would make the sound hang on the last bit of every pitch: it
    // quantises seven detuned copies coarsely. B plays it in sound 3, through the same code.
    p.oscA.warp = choiceAt<WarpMode>(k % choiceIndex(WarpMode::crush));
    p.oscA.warpAmt = 0.15f * f;
    // A's unison runs 1 to 7 while B's runs 8 down to 2, so every sound uses both low and high
    // copy counts.
    p.oscA.uni = 1 + k;
    p.oscA.table = choiceAt<BankTable>(k);
    p.oscA.pos = 0.1f * f;
    p.oscA.detune = 0.3f;
    // B's warp is offset by 3 and wraps over every choice, so across k it covers all of them.
    p.oscB.warp = choiceAt<WarpMode>((k + 3) % choiceCount<WarpMode>);
    p.oscB.warpAmt = 0.9f - 0.1f * f;
    p.oscB.uni = 8 - k;
    // B counts tables from the end of the list, mirroring A's index k.
    p.oscB.table = choiceAt<BankTable>(choiceCount<BankTable> - 1 - k);
    // Two octaves up in sound 6 gives the high pitches.
    p.oscB.semi = k == 6 ? 24.0f : -5.0f;
    p.oscB.level = 0.6f;
    p.filterType = choiceAt<FilterType>(k % choiceCount<FilterType>);
    // Sound 5 is the only one without a filter.
    p.filterOn = k != 5;
    // Cutoff climbs from 400 for k = 0 to 5800 for k = 6.
    p.cutoff = 400.0f + 900.0f * f;
    // The diode ladder at a resonance that does not self-oscillate: its oscillation is chaotic
    // under the drive, so the smallest rounding difference would change the whole render.
    p.res = k == 6 ? 0.3f : 0.1f * static_cast<float>(k + 2);
    p.drive = 0.12f * f;
    p.keytrack = 0.5f;
    p.fenvAmt = k % 2 == 0 ? 0.4f : -0.3f;
    p.sub = k % 3 == 0 ? 0.4f : 0.0f;
    p.noise = k % 2 == 1 ? 0.2f : 0.0f;
    // Attack and release of the first envelope grow with k; release runs from 0.01 to 0.04.
    p.env[0] = EnvSettings{ 0.002f + 0.01f * f, 0.05f, 0.6f, 0.01f + 0.005f * f };
    p.env[1] = EnvSettings{ 0.03f, 0.1f, 0.3f, 0.05f };
    // A zero sustain here makes this envelope fall to nothing while the note is held.
    p.env[2] = EnvSettings{ 0.001f, 0.02f, 0.0f, 0.3f };
    for (int n = 0; n < 4; ++n)
    {
        LfoSettings& l = p.lfo[n];
        // Shapes step by 2 per LFO and by 1 per sound, so the seven sounds between them reach
        // every shape on some LFO.
        l.shape = choiceAt<LfoShape>((k + 2 * n) % choiceCount<LfoShape>);
        l.sync = n % 2 == 0;
        l.beats = 0.25f * static_cast<float>(n + 1);
        l.rate = 3.0f + static_cast<float>(k + n);
        // Retrigger is off wherever k + n is a multiple of 3.
        l.retrig = (k + n) % 3 != 0;
        l.smooth = n == 3 ? 0.5f : 0.0f;
        l.euHits = 3 + n;
        l.euSteps = 8 + k;
    }
    // Picks a lane rate from k shifted by the given offset, wrapping over the rate choices.
    const auto rate = [k](int offset) { return choiceAt<LaneRate>((k + offset) % choiceCount<LaneRate>); };
    p.lanes[0] = LaneSettings{ true, 16, 5, 1, rate(0), 0.1f };
    // This lane is on only in even-numbered sounds.
    p.lanes[1] = LaneSettings{ k % 2 == 0, 12, 4, 0, rate(2), 0.3f };
    p.lanes[2] = LaneSettings{ true, 7, 3, 2, rate(4), 0.02f };
    p.magi = 0.15f * f;
    p.mono = k == 3;
    p.glide = k == 3 || k == 4 ? 0.05f : 0.0f;
    p.level = 0.9f;
    p.warmth = 0.2f * static_cast<float>(k % 4);
    p.dist = k % 2 == 0 ? 0.3f : 0.0f;
    p.chorus = k % 3 != 2 ? 0.4f : 0.0f;
    p.delayMix = 0.25f;
    p.delayFb = 0.5f;
    p.delayTime = 0.25f;
    p.revMix = k == 2 ? 0.0f : 0.35f;
    p.revSize = 0.1f * f;
    // Twelve routes step sources by 5 and destinations by 7 from a start of k; for k = 0 and r = 1
    // that is source 5 and destination 7, each wrapped by its count.
    for (int r = 0; r < 12; ++r)
        p.addRoute(choiceAt<ModSource>((r * 5 + k) % modSource::count), choiceAt<ModDest>((r * 7 + k) % modDest::count),
                   r % 2 == 0 ? 0.2f : -0.15f);
    return p;
}
}

std::vector<Case> cases()
{
    // Generated sounds alternate between the first two rates; coverage sounds cycle through all
    // three.
    const float rates[] = { 44100.0f, 48000.0f, 96000.0f };
    std::vector<Case> list;
    auto add = [&list](std::string name, const Patch& p, float rate) {
        list.push_back({ std::move(name), p, rate, framesFor(p, rate) });
    };
    for (int category = 0; category < choiceCount<SoundCategory>; ++category)
        add("generated-" + std::to_string(category), generatePatch(category, 11 + 97 * category), rates[category % 2]);
    for (int k = 0; k < 7; ++k)
        add("coverage-" + std::to_string(k), coveragePatch(k), rates[(k + 1) % 3]);
    add("worst", worstPatch(), 48000.0f);
    add("worst-bend", worstPatchWithWarp(WarpMode::bend), 44100.0f);
    add("worst-fold", worstPatchWithWarp(WarpMode::fold), 48000.0f);
    return list;
}

std::vector<float> render(const Case& c, const WavetableBank& bank, int frames, VectorWidth width)
{
    const float rate = c.sampleRate;
    const Patch& patch = c.patch;
    // A fresh engine per render means no state carries over from an earlier case.
    auto engine = std::make_unique<SynthEngine>();
    engine->prepare(rate, &bank, width);
    // The stretch lengths include 1 and odd sizes so that block boundaries fall at many positions.
    // The largest length is 256, the size of left and right.
    const int stretches[] = { 256, 100, 33, 1, 160, 256, 64, 15, 17 };
    std::vector<float> left(256), right(256), signal;
    signal.reserve(2 * frames);
    // An event fires at the start of the stretch that contains its frame. The stretch pattern is
    // fixed, so each render hits the same frames, and a shorter render is a prefix of a longer
    // one.
    auto reaches = [](int at, int count, int moment) { return at <= moment && at + count > moment; };
    int done = 0;
    for (int b = 0; done < frames; ++b)
    {
        // The last stretch is cut to the frames that remain.
        const int count = std::min(stretches[b % 9], frames - done);
        if (done == 0)
            for (int n : { 48, 55, 63 })
                engine->noteOn(patch, n, 100);
        if (reaches(done, count, 700))
        {
            engine->noteOn(patch, 70, 60);
            engine->noteOn(patch, 36, 127);
        }
        if (reaches(done, count, 1400))
        {
            engine->noteOff(48);
            engine->noteOff(55);
        }
        if (reaches(done, count, 2100))
            engine->noteOn(patch, 96, 90);
        // Releasing all 128 notes starts the tails that the longer renders cover.
        if (reaches(done, count, 2800))
            for (int n = 0; n < 128; ++n)
                engine->noteOff(n);
        // The wheel cycles through 0, 0.25, 0.5, 0.75 and 1 from stretch to stretch.
        engine->setModWheel(static_cast<float>(b % 5) / 4.0f);
        // This is the beat at the stretch start; at 48000 Hz, frame 48000 gives 126 / 60 = 2.1
        // beats.
        const double beat = static_cast<double>(done) * bpm / 60.0 / rate;
        engine->renderBlock(patch, bpm, beat, left.data(), right.data(), count);
        for (int i = 0; i < count; ++i)
        {
            signal.push_back(left[i]);
            signal.push_back(right[i]);
        }
        done += count;
    }
    return signal;
}

Difference compare(const std::vector<float>& reference, const std::vector<float>& signal)
{
    constexpr size_t window = 2 * 64;
    // Samples past the end of the shorter signal are ignored.
    const size_t length = std::min(reference.size(), signal.size());
    std::vector<double> windows;
    for (size_t start = 0; start < length; start += window)
    {
        double error = 0.0, power = 0.0;
        // The last window may be shorter than 128 samples.
        const size_t end = std::min(length, start + window);
        for (size_t i = start; i < end; ++i)
        {
            const double d = static_cast<double>(signal[i]) - reference[i];
            error += d * d;
            power += static_cast<double>(reference[i]) * reference[i];
        }
        const double n = static_cast<double>(end - start);
        // With the floor, a silent reference window and a difference of RMS 1e-4 give 0.1.
        const double relative = std::sqrt(error / n) / std::max(std::sqrt(power / n), 1e-3);
        windows.push_back(std::isfinite(relative) ? relative : HUGE_VAL);  // a NaN sample fails
    }
    if (windows.empty())
        return { 0.0, 0.0 };
    std::sort(windows.begin(), windows.end());
    // The top tenth is dropped with integer division: 25 windows keep 23, and fewer than 10
    // windows keep all of them. largest still reads the top of the sorted list.
    const size_t kept = windows.size() - windows.size() / 10;
    double sum = 0.0;
    for (size_t k = 0; k < kept; ++k)
        sum += windows[k];
    return { sum / static_cast<double>(kept), windows.back() };
}

double level(const std::vector<float>& reference, const std::vector<float>& signal)
{
    constexpr size_t window = 2 * 64;
    // The cap of 2 * shortFrames samples keeps only the part while the notes play.
    const size_t length = std::min({ reference.size(), signal.size(), size_t{ 2 * shortFrames } });
    std::vector<double> gains;
    // Only whole windows count; a trailing partial window is skipped.
    for (size_t start = 0; start + window <= length; start += window)
    {
        double cross = 0.0, power = 0.0;
        for (size_t i = start; i < start + window; ++i)
        {
            cross += static_cast<double>(signal[i]) * reference[i];
            power += static_cast<double>(reference[i]) * reference[i];
        }
        // The threshold is a mean square of 1e-6 per sample, that is an RMS of 1e-3, or -60 dB.
        if (power > window * 1e-6)
            gains.push_back(std::isfinite(cross) ? cross / power : HUGE_VAL);
    }
    // With no loud window there is nothing to measure, and 1.0 passes.
    if (gains.empty())
        return 1.0;
    // With an even count this picks the upper middle: with 4 gains it takes the third smallest.
    auto middle = gains.begin() + static_cast<std::ptrdiff_t>(gains.size() / 2);
    std::nth_element(gains.begin(), middle, gains.end());
    return *middle;
}

std::string filePath(const std::string& directory, const Case& c)
{
    return directory + "/" + c.name + ".f16";
}

namespace
{
// IEEE half precision, rounded to nearest even; values beyond its range become infinite.
uint16_t toHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Moves the float's sign bit to bit 15.
    const uint32_t sign = (bits >> 16) & 0x8000u;
    // Rebias from 127 to 15: a float exponent field of 127 (value 1.0) becomes 15.
    const int exponent = static_cast<int>((bits >> 23) & 0xFFu) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFFu;
    // Infinity keeps a zero mantissa, and any NaN sets a mantissa bit so it stays a NaN.
    if (((bits >> 23) & 0xFFu) == 0xFFu)
        return static_cast<uint16_t>(sign | 0x7C00u | (mantissa != 0 ? 0x200u : 0u));
    if (exponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00u);
    int shift = 13;
    uint32_t half = 0;
    // Too small for a normal half: the implicit leading bit is made explicit and shifted further,
    // e.g. exponent 0 gives shift 14.
    if (exponent <= 0)
    {
        // Below this range even rounding cannot reach the smallest subnormal, so the result is
        // signed zero.
        if (exponent < -10)
            return static_cast<uint16_t>(sign);
        mantissa |= 0x800000u;
        shift = 14 - exponent;
    }
    else
        half = static_cast<uint32_t>(exponent) << 10;
    half |= mantissa >> shift;
    // rest holds the dropped bits; ties round to the even neighbour.
    const uint32_t rest = mantissa & ((1u << shift) - 1u), halfway = 1u << (shift - 1);
    if (rest > halfway || (rest == halfway && (half & 1u) != 0))
        ++half;  // a carry into the exponent is the next value up
    return static_cast<uint16_t>(sign | half);
}

float fromHalf(uint16_t half)
{
    const float sign = (half & 0x8000u) != 0 ? -1.0f : 1.0f;
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    if (exponent == 31)
        return mantissa != 0 ? NAN : sign * HUGE_VALF;
    if (exponent == 0)
        return sign * std::ldexp(static_cast<float>(mantissa), -24);
    // A normal half is (1024 + mantissa) * 2^(exponent - 25); exponent 15 with mantissa 0 gives
    // 1.0.
    return sign * std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
}
}

bool writeSignal(const std::string& path, const std::vector<float>& signal)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(2 * signal.size());
    for (float x : signal)
    {
        const uint16_t h = toHalf(x);
        // Low byte first, for the little-endian file format.
        bytes.push_back(static_cast<unsigned char>(h & 0xFFu));
        bytes.push_back(static_cast<unsigned char>(h >> 8));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and success needs both the write and the close
    // to succeed.
    return std::fclose(file) == 0 && written;
}

std::vector<float> readSignal(const std::string& path)
{
    std::vector<float> signal;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return signal;
    unsigned char block[2048];
    size_t n;
    // Reading stops once fewer than two bytes come back, so a lone trailing byte is dropped.
    while ((n = std::fread(block, 1, sizeof block, file)) > 1)
        for (size_t i = 0; i + 1 < n; i += 2)
            signal.push_back(fromHalf(static_cast<uint16_t>(block[i] | (block[i + 1] << 8))));
    std::fclose(file);
    return signal;
}
}
