// Pins the engine's exact output: a set of sounds played through SynthEngine with notes,
// releases and odd stretch lengths, hashed over the bits of every output sample. Any change to
// the arithmetic of any stage (order of operations, contraction, a different library call)
// changes a hash; restructuring that keeps every result does not.
#include "BenchmarkPatches.h"
#include "PatchGenerator.h"
#include "SynthEngine.h"
#include "VoiceControl.h"
#include "WavetableBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <xmmintrin.h>

namespace
{
// Built once, on the first call, and shared by every render, so the bank's construction cost is
// not repeated for each case and rate.
const WavetableBank& bank()
{
    static const WavetableBank b = buildWavetableBank();
    return b;
}

// Folds each float's bit pattern into a 64-bit hash one byte at a time, low byte first, with an
// xor followed by a multiply. Since whole bit patterns are hashed, 0.0 and -0.0 give different
// hashes.
struct Fnv1a
{
    uint64_t value = 0xCBF29CE484222325ull;
    void add(float x)
    {
        uint32_t bits;
        // Copying the bytes reads the float's bit pattern without a type-punning pointer cast.
        std::memcpy(&bits, &x, sizeof bits);
        for (int k = 0; k < 4; ++k)
        {
            value ^= (bits >> (8 * k)) & 0xFFu;
            value *= 0x100000001B3ull;
        }
    }
};

// Flush-to-zero and denormals-are-zero, as the processor runs the engine.
struct FlushDenormals
{
    unsigned int saved = _mm_getcsr();
    // The flag bits are ORed into the saved control word, leaving its other bits as they were. The
    // destructor restores exactly what was saved, so later tests run under the original mode.
    FlushDenormals() { _mm_setcsr(saved | 0x8040u); }
    ~FlushDenormals() { _mm_setcsr(saved); }
};

struct VectorWidth
{
    bool saved = oscillatorWideVectors;
    // Wide vectors stay on only if they were asked for and were already on, so this scope can
    // narrow the width but never widen it. The previous setting returns on destruction.
    explicit VectorWidth(bool wide) { oscillatorWideVectors = wide && saved; }
    ~VectorWidth() { oscillatorWideVectors = saved; }
};

// Plays a chord, more notes, releases and a long tail in stretches of changing length; the
// mod wheel moves every stretch. Returns the hash of all output samples.
uint64_t playAndHash(const Patch& patch, float rate, int totalSamples)
{
    // A fresh engine for each render, so no voice or effect state carries over between cases or
    // rates.
    auto engine = std::make_unique<SynthEngine>();
    engine->prepare(rate, &bank());
    const float bpm = 126.0f;
    // The nine lengths add up to 902 samples and include 1 and odd lengths. None exceeds 256, the
    // size of the buffers.
    const int stretches[] = { 256, 100, 33, 1, 160, 256, 64, 15, 17 };
    std::vector<float> left(256), right(256);
    Fnv1a hash;
    int done = 0;
    for (int b = 0; done < totalSamples; ++b)
    {
        // The last stretch is cut to what remains. For 9000 samples: nine full cycles reach 8118,
        // six more stretches reach 8924, a 64-sample stretch reaches 8988, and the 15 is cut to
        // 12.
        const int count = std::min(stretches[b % 9], totalSamples - done);
        const int at = done;
        if (at == 0)
            for (int n : { 48, 55, 63 })
                noteOn(*engine, patch, n, 100);
        // An event fires in the one stretch that contains its sample (at <= 1500 < at + count). It
        // is applied at the start of that stretch, not at the exact sample.
        if (at <= 1500 && at + count > 1500)
        {
            noteOn(*engine, patch, 70, 60);
            noteOn(*engine, patch, 36, 127);
        }
        if (at <= 3000 && at + count > 3000)
        {
            noteOff(*engine, 48);
            noteOff(*engine, 55);
        }
        if (at <= 4500 && at + count > 4500)
            noteOn(*engine, patch, 96, 90);
        // Releases every MIDI note, so the rest of the render is the release tails.
        if (at <= 6000 && at + count > 6000)
            for (int n = 0; n < 128; ++n)
                noteOff(*engine, n);
        // Cycles the wheel through 0, 0.25, 0.5, 0.75 and 1 from one stretch to the next.
        engine->modWheel = static_cast<float>(b % 5) / 4.0f;
        // Converts the samples done into beats, in double precision. For example, 44100 samples at
        // 44100 Hz and 126 bpm give 2.1 beats.
        const double beat = static_cast<double>(done) * bpm / 60.0 / rate;
        engine->renderBlock(patch, bpm, beat, left.data(), right.data(), count);
        for (int i = 0; i < count; ++i)
        {
            hash.add(left[i]);
            hash.add(right[i]);
        }
        done += count;
    }
    return hash.value;
}


// Sound k of seven that between them take every warp on both oscillators, every filter type,
// every LFO shape with and without smoothing, glide, mono, a moving pan, high pitches (the
// oscillator's any-step path) and short releases that end voices inside a stretch.
Patch coveragePatch(int k)
{
    Patch p;
    // With k from 0 to 6, oscillator A takes warps 0 to 6 and oscillator B takes (k + 3) % 7, so
    // each oscillator uses every warp once across the seven sounds.
    p.oscA.warp = k;
    p.oscA.warpAmt = 0.15f * static_cast<float>(k);
    p.oscA.uni = 1 + k;
    p.oscA.table = k;
    p.oscA.pos = 0.1f * static_cast<float>(k);
    p.oscA.detune = 0.3f;
    p.oscB.warp = (k + 3) % 7;
    p.oscB.warpAmt = 0.9f - 0.1f * static_cast<float>(k);
    p.oscB.uni = 8 - k;
    p.oscB.table = 11 - k;
    // Only sound 6 raises oscillator B by three octaves and 24 semitones, which drives it into
    // high pitches.
    p.oscB.oct = k == 6 ? 3 : 0;
    p.oscB.semi = k == 6 ? 24.0f : -5.0f;
    p.oscB.level = 0.6f;
    p.filterType = k % 5;
    // The filter is off only in sound 5.
    p.filterOn = k != 5;
    p.cutoff = 400.0f + 900.0f * static_cast<float>(k);
    p.res = 0.1f * static_cast<float>(k + 2);
    p.drive = 0.12f * static_cast<float>(k);
    p.keytrack = 0.5f;
    p.fenvAmt = k % 2 == 0 ? 0.4f : -0.3f;
    p.sub = k % 3 == 0 ? 0.4f : 0.0f;
    p.noise = k % 2 == 1 ? 0.2f : 0.0f;
    p.env[0] = EnvSettings{ 0.002f + 0.01f * static_cast<float>(k), 0.05f, 0.6f, 0.01f + 0.005f * static_cast<float>(k) };
    p.env[1] = EnvSettings{ 0.03f, 0.1f, 0.3f, 0.05f };
    p.env[2] = EnvSettings{ 0.001f, 0.02f, 0.0f, 0.3f };
    for (int n = 0; n < 4; ++n)
    {
        LfoSettings& l = p.lfo[n];
        l.shape = (k + 2 * n) % 9;
        l.sync = n % 2 == 0;
        l.beats = 0.25f * static_cast<float>(n + 1);
        l.rate = 3.0f + static_cast<float>(k + n);
        l.retrig = (k + n) % 3 != 0;
        l.smooth = n == 3 ? 0.5f : 0.0f;
        l.euHits = 3 + n;
        l.euSteps = 8 + k;
    }
    p.lanes[0] = LaneSettings{ true, 16, 5, 1, k % 5, 0.1f };
    p.lanes[1] = LaneSettings{ k % 2 == 0, 12, 4, 0, (k + 2) % 5, 0.3f };
    p.lanes[2] = LaneSettings{ true, 7, 3, 2, (k + 4) % 5, 0.02f };
    p.magi = 0.15f * static_cast<float>(k);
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
    p.revSize = 0.1f * static_cast<float>(k);
    // Twelve routes with spread sources and destinations and alternating signs. For k = 0 and r =
    // 1 the route goes from source 5 to destination 7 with amount -0.15.
    for (int r = 0; r < 12; ++r)
        p.addRoute((r * 5 + k) % 18, (r * 7 + k) % 16, r % 2 == 0 ? 0.2f : -0.15f);
    return p;
}

struct GoldenCase
{
    std::string name;
    Patch patch;
    uint64_t at44100;
    uint64_t at48000;
};

std::vector<GoldenCase> goldenCases()
{
    const uint64_t hashes[][2] = {
        // Generated sounds, categories 0-7.
        { 0x0F81D7900D43AC5Dull, 0xADEE0BAF8FC0E1D1ull },
        { 0x70A77B4649C9C742ull, 0xFA694D016F65D884ull },
        { 0xEE1244C3611BBEB3ull, 0x9F95557B301DB4A9ull },
        { 0xAB8F0BC8B8AC16CAull, 0x2D7A6845402AACE7ull },
        { 0xA8BC37C8DE842A97ull, 0xD94BEF4A823CCB62ull },
        { 0xFBEEA12429747F94ull, 0xFA33BBB759F32D49ull },
        { 0x5D142AD78160D99Eull, 0xB5C4401154C45398ull },
        { 0xBE1ECB3C7D3DA5A8ull, 0xE28F40D3AAFD215Bull },
        // Coverage sounds 0-6.
        { 0x32E389A6CCC0CFD0ull, 0xE726481AD32A5F5Cull },
        { 0x271B742ACC70BA8Full, 0xEF6742156AFAA81Aull },
        { 0xCEB4075D0C646CDBull, 0xB473E0F9B665397Dull },
        { 0x3B8C6627DE409684ull, 0x46DE5B692EA288C4ull },
        { 0x204B56692C1E3F3Cull, 0xE01F55D84DB039A5ull },
        { 0xF111368C720E357Full, 0x647F1E0EF38FF5E9ull },
        { 0xA4F5920E549D9323ull, 0xBC629307F98138BCull },
        // The benchmark's worst case.
        { 0x08D449F233FE132Aull, 0x3B04EA011D0201C6ull },
    };
    // The cases are pushed in the same order as the table rows: eight generated, seven coverage,
    // then the worst. h advances with each push so it points at the matching row.
    std::vector<GoldenCase> cases;
    int h = 0;
    for (int category = 0; category < 8; ++category, ++h)
        cases.push_back({ "generated " + std::to_string(category), generatePatch(category, 11 + 97 * category),
                          hashes[h][0], hashes[h][1] });
    for (int k = 0; k < 7; ++k, ++h)
        cases.push_back({ "coverage " + std::to_string(k), coveragePatch(k), hashes[h][0], hashes[h][1] });
    cases.push_back({ "worst", worstPatch(), hashes[h][0], hashes[h][1] });
    return cases;
}

constexpr int goldenLength = 9000;

void expectGolden(bool wide)
{
    // The width set here holds for every case below and is restored when the function returns.
    VectorWidth width(wide);
    for (const GoldenCase& c : goldenCases())
    {
        const uint64_t at44100 = playAndHash(c.patch, 44100.0f, goldenLength);
        const uint64_t at48000 = playAndHash(c.patch, 48000.0f, goldenLength);
        EXPECT_EQ(at44100, c.at44100) << c.name << " at 44100 Hz";
        EXPECT_EQ(at48000, c.at48000) << c.name << " at 48000 Hz";
        // On a mismatch, prints the new pair in the same form as a table row, with the case name,
        // so the differing values can be read off directly.
        if (at44100 != c.at44100 || at48000 != c.at48000)
            std::printf("        { 0x%llXull, 0x%llXull }, // %s\n", static_cast<unsigned long long>(at44100),
                        static_cast<unsigned long long>(at48000), c.name.c_str());
    }
}
}

TEST(EngineGolden, OutputBitsStayTheSame)
{
    expectGolden(true);
}

TEST(EngineGolden, FourCopyVectorsGiveTheSameBits)
{
    expectGolden(false);
}

TEST(EngineGolden, FlushedDenormalsGiveTheSameBits)
{
    // The processor runs the engine with flush-to-zero: these sounds never reach denormal
    // outputs, so their hashes are the same as without it.
    FlushDenormals ftz;
    // These rows equal the main table's rows for the worst sound, coverage 1 and coverage 4, so
    // flushing must leave every output bit unchanged.
    const uint64_t expected[][2] = {
        { 0x08D449F233FE132Aull, 0x3B04EA011D0201C6ull },
        { 0x271B742ACC70BA8Full, 0xEF6742156AFAA81Aull },
        { 0x204B56692C1E3F3Cull, 0xE01F55D84DB039A5ull },
    };
    // The order must match the rows of expected.
    const Patch patches[] = { worstPatch(), coveragePatch(1), coveragePatch(4) };
    for (int k = 0; k < 3; ++k)
    {
        const uint64_t at44100 = playAndHash(patches[k], 44100.0f, goldenLength);
        const uint64_t at48000 = playAndHash(patches[k], 48000.0f, goldenLength);
        EXPECT_EQ(at44100, expected[k][0]) << "case " << k;
        EXPECT_EQ(at48000, expected[k][1]) << "case " << k;
        if (at44100 != expected[k][0] || at48000 != expected[k][1])
            std::printf("        { 0x%llXull, 0x%llXull }, // case %d\n", static_cast<unsigned long long>(at44100),
                        static_cast<unsigned long long>(at48000), k);
    }
}
