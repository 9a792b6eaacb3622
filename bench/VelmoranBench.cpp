// Renders the engine at 48 kHz in 256-sample blocks on one thread and prints
//   realtime_factor worst <x>               eight voices, both oscillators with eight "Sync" copies, every effect
//   realtime_factor worst_oscillators <x>   the worst case's sixteen oscillators alone, tick by tick
//   realtime_factor worst_bend <x>          the worst case on the "Böj" warp
//   realtime_factor worst_fold <x>          the worst case on the "Vik" warp
//   realtime_factor light <x>               one voice, oscillator A alone with one copy, no filter, no effects
//   realtime_factor light_filter <x>        the same with the default filter on
//   bank_build_ms <ms>                      building the twelve tables
//   bank_shared_ms <ms>                     what an instance spends on its bank once another has come and gone
//   oscillator_lanes <4, 8 or 16>           lanes per vector instruction of the oscillators on this processor
// A real-time factor is seconds of audio rendered per second of CPU time, and the bank times are
// CPU times too, so that other work on the machine disturbs them little; every figure is the
// median of seven runs, the factors after a warm-up.
//
// `--lanes 4` or `--lanes 8` first caps the engine's vectors at that width, to measure a narrower
// processor's paths on this one.
//
// `velmoran_bench blocks [case] <n>` renders only n blocks of one engine case (worst unless named),
// untimed, after one second of warm-up: a short, repeatable run for instruction counts under
// callgrind (the warm-up counts too; compare two lengths to take it out, or count only
// renderMeasuredBlocks).

#include "BenchmarkPatches.h"
#include "Denormals.h"
#include "Random.h"
#include "SynthEngine.h"
#include "WavetableBank.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace
{
constexpr float sampleRate = 48000.0f;
constexpr int blockSize = 256;
constexpr float bpm = 120.0f;
constexpr int runs = 7;
VectorWidth benchWidth = widestVectorWidth();

double cpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Warms up with one second, then returns the median real-time factor of the runs;
// render(seconds) renders about that much audio and returns the exact length rendered.
template <typename Render>
double medianFactor(Render render, double seconds)
{
    render(1.0);
    std::vector<double> factors;
    for (int r = 0; r < runs; ++r)
    {
        const double start = cpuSeconds();
        const double audio = render(seconds);
        factors.push_back(audio / (cpuSeconds() - start));
    }
    return median(factors);
}

// One engine case: a patch held on `voices` notes, timed over runs of `seconds` of audio.
struct EngineCase
{
    const char* name;
    Patch patch;
    int voices;
    double seconds;
};

std::vector<EngineCase> engineCases()
{
    return {
        { "worst", worstPatch(), SynthEngine::numVoices, 3.0 },
        { "worst_bend", worstPatchWithWarp(WarpMode::bend), SynthEngine::numVoices, 1.0 },
        { "worst_fold", worstPatchWithWarp(WarpMode::fold), SynthEngine::numVoices, 1.0 },
        { "light", lightPatch(false), 1, 30.0 },
        { "light_filter", lightPatch(true), 1, 20.0 },
    };
}

// An engine with the case's notes started.
void startCase(SynthEngine& engine, const WavetableBank& bank, const EngineCase& c)
{
    engine.prepare(sampleRate, &bank, benchWidth);
    for (int v = 0; v < c.voices; ++v)
        engine.noteOn(c.patch, 48 + 5 * v, 102);
}

// Renders blocks of a running engine; kept out of line so callgrind can count it alone
// (--toggle-collect='*renderMeasuredBlocks*').
__attribute__((noinline)) float renderMeasuredBlocks(SynthEngine& engine, const Patch& patch, double& beat,
                                                     float* left, float* right, int blocks)
{
    const double beatsPerBlock = blockSize * static_cast<double>(bpm) / 60.0 / sampleRate;
    float sum = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        engine.renderBlock(patch, bpm, beat, left, right, blockSize);
        beat += beatsPerBlock;
        sum += left[0];
    }
    return sum;
}

// The whole engine through renderBlock in 256-sample blocks.
double engineFactor(const WavetableBank& bank, const EngineCase& c)
{
    SynthEngine engine;
    startCase(engine, bank, c);
    std::vector<float> left(blockSize), right(blockSize);
    double beat = 0.0;
    auto renderSeconds = [&](double length) {
        const int blocks = static_cast<int>(length * sampleRate / blockSize);
        renderMeasuredBlocks(engine, c.patch, beat, left.data(), right.data(), blocks);
        return blocks * static_cast<double>(blockSize) / sampleRate;
    };
    return medianFactor(renderSeconds, c.seconds);
}

// The sixteen oscillators of the worst case alone, rendered the way the voice renders them: one
// modulation tick at a time, with pitch and position moving from tick to tick.
double oscillatorFactor(const WavetableBank& bank, const Patch& patch, double seconds)
{
    // Each voice's oscillators with the phases its first note draws, after the note's random value.
    OscillatorState oscillators[SynthEngine::numVoices];
    for (OscillatorState& o : oscillators)
    {
        uint32_t rngState = 0x92D68CA2u;
        nextUnit(rngState);
        o.randomizePhases(rngState);
    }

    volatile float sink = 0.0f;  // keeps the work observable
    auto renderSeconds = [&](double length) {
        const int samples = static_cast<int>(length * sampleRate);
        for (int i = 0; i < samples; i += modulationTick)
        {
            const float drift = 0.01f * static_cast<float>((i / modulationTick) & 63);
            const float inputs[8] = { 0.3f + drift, 0.5f, drift, 0.7f, 0.6f - drift, 0.5f, -drift, 0.7f };
            float destValue[modDest::fine] = {};
            std::copy(inputs, inputs + 4, destValue + modDest::aPosition);
            std::copy(inputs + 4, inputs + 8, destValue + modDest::bPosition);
            for (int v = 0; v < SynthEngine::numVoices; ++v)
            {
                float frequency[modulationTick];
                std::fill(frequency, frequency + modulationTick, noteToFrequency(48 + 5 * v));
                float l[modulationTick] = {}, r[modulationTick] = {};
                oscillators[v].render(patch, bank, destValue, sampleRate, benchWidth, frequency, l, r,
                                      modulationTick);
                sink = sink + (l[modulationTick - 1] - r[modulationTick - 1]);
            }
        }
        return samples / static_cast<double>(sampleRate);
    };

    return medianFactor(renderSeconds, seconds);
}

double millisecondsSince(double cpuStart)
{
    return 1000.0 * (cpuSeconds() - cpuStart);
}

// Renders one second of a case, then the given number of blocks.
int renderBlocksOnly(const char* name, int blocks)
{
    for (const EngineCase& c : engineCases())
    {
        if (std::strcmp(c.name, name) != 0)
            continue;
        const WavetableBank bank = buildWavetableBank();
        ScopedFlushDenormals flushDenormals;  // as the plug-in renders
        SynthEngine engine;
        startCase(engine, bank, c);
        std::vector<float> left(blockSize), right(blockSize);
        double beat = 0.0;
        renderMeasuredBlocks(engine, c.patch, beat, left.data(), right.data(), static_cast<int>(sampleRate) / blockSize);
        const float sum = renderMeasuredBlocks(engine, c.patch, beat, left.data(), right.data(), blocks);
        std::printf("rendered %d blocks of %s (check %g)\n", blocks, name, static_cast<double>(sum));
        return 0;
    }
    std::fprintf(stderr, "unknown case %s\n", name);
    return 1;
}
}

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--lanes") == 0)
    {
        const int lanes = std::atoi(argv[2]);
        for (VectorWidth w : availableVectorWidths())
            if (vectorLanes(w) <= lanes)
                benchWidth = w;
        argc -= 2;
        argv += 2;
    }
    if (argc >= 3 && std::strcmp(argv[1], "blocks") == 0)
        return argc == 3 ? renderBlocksOnly("worst", std::atoi(argv[2])) : renderBlocksOnly(argv[2], std::atoi(argv[3]));

    std::vector<double> buildMs, sharedMs;
    WavetableBank bank;
    for (int r = 0; r < runs; ++r)
    {
        const double start = cpuSeconds();
        bank = buildWavetableBank();
        buildMs.push_back(millisecondsSince(start));
    }
    // An instance that comes after another has gone, as the first real one after a host's scan:
    // each handle is released before the next is taken.
    sharedWavetableBank();
    for (int r = 0; r < runs; ++r)
    {
        const double start = cpuSeconds();
        const auto next = sharedWavetableBank();
        sharedMs.push_back(millisecondsSince(start));
    }

    ScopedFlushDenormals flushDenormals;  // as the plug-in renders
    for (const EngineCase& c : engineCases())
    {
        std::printf("realtime_factor %s %.1f\n", c.name, engineFactor(bank, c));
        if (std::strcmp(c.name, "worst") == 0)
            std::printf("realtime_factor worst_oscillators %.1f\n", oscillatorFactor(bank, c.patch, 3.0));
    }
    std::printf("bank_build_ms %.1f\n", median(buildMs));
    std::printf("bank_shared_ms %.4f\n", median(sharedMs));
    std::printf("oscillator_lanes %d\n", vectorLanes(benchWidth));
    return 0;
}
