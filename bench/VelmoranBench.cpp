// Renders the engine at 48 kHz in 256-sample blocks on one thread and prints
//   realtime_factor worst <x>
//   realtime_factor worst_oscillators <x>
//   realtime_factor worst_bend <x>   (the worst case with both oscillators on the "Böj" warp)
//   realtime_factor light <x>
//   bank_build_ms <ms>
//   oscillator_lanes <4 or 8>   (unison copies per vector instruction on this processor)
// A real-time factor is seconds of audio rendered per second of CPU time, the best of ten runs
// (the least disturbed by other work on the machine).
//
// `velmoran_bench blocks <n>` renders only n blocks of the worst case, untimed, after one second
// of warm-up: a short, repeatable run for instruction counts under callgrind (the warm-up
// counts too; compare two lengths to take it out).

#include "BenchmarkPatches.h"
#include "Denormals.h"
#include "SynthEngine.h"
#include "WavetableBank.h"

#include <algorithm>
#include <chrono>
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
constexpr int runs = 10;

double cpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Warms up with one second, then returns the best real-time factor of the runs; render(seconds)
// renders about that much audio and returns the exact length rendered.
template <typename Render>
double bestFactor(Render render, double seconds)
{
    render(1.0);
    double best = 0.0;
    for (int r = 0; r < runs; ++r)
    {
        const double start = cpuSeconds();
        const double audio = render(seconds);
        best = std::max(best, audio / (cpuSeconds() - start));
    }
    return best;
}

// One voice, oscillator A alone with one copy, no effects.
Patch lightPatch()
{
    Patch p;
    p.oscB.on = false;
    p.oscA.uni = 1;
    return p;
}

// The whole engine through renderBlock in 256-sample blocks.
double engineFactor(const WavetableBank& bank, const Patch& patch, int voices, double seconds)
{
    SynthEngine engine;
    engine.prepare(sampleRate, &bank);
    for (int v = 0; v < voices; ++v)
        engine.voices[v]->startNote(patch, 48 + 5 * v, 0.8f, 0.0f);

    std::vector<float> left(blockSize), right(blockSize);
    double beat = 0.0;
    const double beatsPerBlock = blockSize * static_cast<double>(bpm) / 60.0 / sampleRate;
    auto renderSeconds = [&](double length) {
        const int blocks = static_cast<int>(length * sampleRate / blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            engine.renderBlock(patch, bpm, beat, left.data(), right.data(), blockSize);
            beat += beatsPerBlock;
        }
        return blocks * static_cast<double>(blockSize) / sampleRate;
    };

    return bestFactor(renderSeconds, seconds);
}

// The sixteen oscillators of the worst case alone, called the way the voice calls them, with
// pitch and position moving once per 16 samples as modulation moves them.
double oscillatorFactor(const WavetableBank& bank, const Patch& patch, double seconds)
{
    SynthEngine engine;
    engine.prepare(sampleRate, &bank);
    for (int v = 0; v < SynthEngine::numVoices; ++v)
        engine.voices[v]->startNote(patch, 48 + 5 * v, 0.8f, 0.0f);

    volatile float sink = 0.0f;  // keeps the work observable
    auto renderSeconds = [&](double length) {
        const int samples = static_cast<int>(length * sampleRate);
        for (int i = 0; i < samples; i += 16)
        {
            const float drift = 0.01f * static_cast<float>((i >> 4) & 63);
            for (auto& voice : engine.voices)
                for (int k = 0; k < 16; ++k)
                {
                    float l = 0.0f, r = 0.0f;
                    voice->renderOscillator(patch.oscA, bank, 0.3f + drift, 0.5f, drift, 0.7f, voice->phasesA, false, l, r);
                    voice->renderOscillator(patch.oscB, bank, 0.6f - drift, 0.5f, -drift, 0.7f, voice->phasesB, true, l, r);
                    sink = sink + (l - r);
                }
        }
        return samples / static_cast<double>(sampleRate);
    };

    return bestFactor(renderSeconds, seconds);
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

// Renders one second of the worst case, then the given number of blocks.
void renderWorstBlocks(const WavetableBank& bank, int blocks)
{
    const Patch patch = worstPatch();
    SynthEngine engine;
    engine.prepare(sampleRate, &bank);
    for (int v = 0; v < SynthEngine::numVoices; ++v)
        engine.voices[v]->startNote(patch, 48 + 5 * v, 0.8f, 0.0f);
    std::vector<float> left(blockSize), right(blockSize);
    double beat = 0.0;
    renderMeasuredBlocks(engine, patch, beat, left.data(), right.data(), static_cast<int>(sampleRate) / blockSize);
    const float sum = renderMeasuredBlocks(engine, patch, beat, left.data(), right.data(), blocks);
    std::printf("rendered %d blocks (check %g)\n", blocks, static_cast<double>(sum));
}
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "blocks") == 0)
    {
        const WavetableBank bank = buildWavetableBank();
        ScopedFlushDenormals flushDenormals;  // as the plug-in renders
        renderWorstBlocks(bank, std::atoi(argv[2]));
        return 0;
    }

    const auto buildStart = std::chrono::steady_clock::now();
    const WavetableBank bank = buildWavetableBank();
    const double buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buildStart).count();
    ScopedFlushDenormals flushDenormals;  // as the plug-in renders

    const Patch worst = worstPatch();
    std::printf("realtime_factor worst %.1f\n", engineFactor(bank, worst, SynthEngine::numVoices, 3.0));
    std::printf("realtime_factor worst_oscillators %.1f\n", oscillatorFactor(bank, worst, 3.0));
    Patch bend = worst;
    bend.oscA.warp = 1;
    bend.oscB.warp = 1;
    std::printf("realtime_factor worst_bend %.1f\n", engineFactor(bank, bend, SynthEngine::numVoices, 1.0));
    std::printf("realtime_factor light %.1f\n", engineFactor(bank, lightPatch(), 1, 30.0));
    std::printf("bank_build_ms %.1f\n", buildMs);
    std::printf("oscillator_lanes %d\n", oscillatorWideVectors ? 8 : 4);
    return 0;
}
