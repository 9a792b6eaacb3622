// What a click on "ALLT" costs and how even the random sounds it makes play, printed as
//   click_to_sound_ms median <ms> max <ms>   (from the click until an audio block plays the new sound)
//   loudness_spread_db random <dB> bank <dB> generator <dB>
//   automation_read_us per_block <us> with_change <us> without <us>
// The spreads are 10-90 % spreads of measureSound's loudness: 200 random sounds (25 per category),
// all 1000 factory sounds, and the same 200 random sounds as the generator makes them, untuned.
// The automation line is what the audio thread spends reading the parameters when one changes
// before every 256-sample block (a held chord of factory sound 0), medians of blocks.
#include "PatchGenerator.h"
#include "PresetBank.h"
#include "PresetPatch.h"
#include "RandomSound.h"
#include "SoundMeasure.h"
#include "SoundVariation.h"
#include "ProcessorInternals.h"
#include "VelmoranProcessor.h"
#include "WavetableBank.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
constexpr int randomSounds = 200;
constexpr int clicks = 40;

int seedOf(int i)
{
    return 1000003 * i + 17;
}

// Clicks "ALLT" on a prepared processor and times each click until the next 256-sample block
// has taken the new sound over.
void timeClicks()
{
    VelmoranProcessor processor;
    processor.prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    std::vector<double> ms;
    for (int click = 0; click < clicks; ++click)
    {
        processor.loadPreset(125 * (click % 8));
        processor.processBlock(buffer, midi);
        const auto start = std::chrono::steady_clock::now();
        randomizeSound(processor, seedOf(click));
        processor.processBlock(buffer, midi);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (internals(processor).changeWaiting())
            std::printf("block did not take the sound over\n");
    }
    std::sort(ms.begin(), ms.end());
    std::printf("click_to_sound_ms median %.1f max %.1f\n", ms[ms.size() / 2], ms.back());
}

// Median time of a 256-sample block of a held chord, with a host's change of "cutoff" before
// each block or with none.
double medianBlockMicroseconds(bool changeEveryBlock)
{
    VelmoranProcessor processor;
    processor.prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer chord, none;
    for (const int note : { 48, 55, 60, 64 })
        chord.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 0);
    processor.processBlock(buffer, chord);

    auto* cutoff = processor.parameterTree().getParameter("cutoff");
    std::vector<double> us;
    for (int block = 0; block < 4000; ++block)
    {
        if (changeEveryBlock)
            cutoff->setValueNotifyingHost(0.3f + 0.1f * static_cast<float>(block % 2));
        const auto start = std::chrono::steady_clock::now();
        processor.processBlock(buffer, none);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(us.begin(), us.begin() + static_cast<std::ptrdiff_t>(us.size() / 2), us.end());
    return us[us.size() / 2];
}

void timeAutomationReads()
{
    const double without = medianBlockMicroseconds(false);
    const double with = medianBlockMicroseconds(true);
    std::printf("automation_read_us per_block %.2f with_change %.2f without %.2f\n", with - without, with, without);
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    timeClicks();
    timeAutomationReads();

    const WavetableBank bank = buildWavetableBank();
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency() / 2);
    const auto random = loudnessOfSounds(randomSounds, [&bank](int i) { return tunedRandomPatch(i % 8, seedOf(i), bank); },
                                         bank, threads);
    const auto factory = loudnessOfSounds(static_cast<int>(presetBank().size()),
                                          [](int i) { return patchForPreset(presetBank()[static_cast<size_t>(i)]); }, bank,
                                          threads);
    const auto generator = loudnessOfSounds(randomSounds, [](int i) { return generatePatch(i % 8, seedOf(i)); }, bank, threads);
    std::printf("loudness_spread_db random %.2f bank %.2f generator %.2f\n", interDecileSpread(random),
                interDecileSpread(factory), interDecileSpread(generator));
    return 0;
}
