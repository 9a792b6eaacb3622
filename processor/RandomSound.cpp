/*
 * Builds a tuned random sound. The generator's patch is measured, darkened by the step its
 * brightness selects, and its level is scaled toward the bank's loudness within the gain range of
 * that category's factory entries. Measurements are futures that run deferred or on threads of
 * their own, depending on the Measuring mode.
 */
#include "RandomSound.h"

#include "PatchGenerator.h"
#include "PresetBank.h"
#include "PresetPatch.h"
#include "SoundMeasure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <limits>
#include <system_error>

namespace
{
// An infinite darkening threshold: no finite brightness reaches it, so its step is never chosen
// and, with atOnce, never measured ahead.
constexpr double never = std::numeric_limits<double>::infinity();
#include "RandomSoundTuning.inc"

int clampedCategory(int category)
{
    return std::clamp(category, 0, choiceCount<SoundCategory> - 1);
}

// The smallest and the largest gain of the bank's sounds of a category.
std::pair<double, double> gainBounds(int category)
{
    double low = std::numeric_limits<double>::max();
    double high = 0.0;
    for (const auto& entry : presetBank())
        if (entry.category == category)
        {
            low = std::min(low, static_cast<double>(entry.gain));
            high = std::max(high, static_cast<double>(entry.gain));
        }
    return { low, high };
}
} // namespace

// Counts the category's thresholds at or below the brightness; with thresholds 0.3, 0.6 and never,
// a brightness of 0.7 gives step 2.
int darkeningStepFor(int category, double brightness)
{
    int step = 0;
    for (const double from : darkeningFrom[clampedCategory(category)])
        step += brightness >= from ? 1 : 0;
    return step;
}

Patch tunedRandomPatch(int category, int seed, const WavetableBank& bank, Measuring measuring)
{
    category = clampedCategory(category);
    const Patch generated = generatePatch(category, seed);

    // Declared before measured, so on return the futures are destroyed first and any async
    // measurement still running finishes before the patch it reads goes away.
    std::array<Patch, 4> darkened;
    std::array<std::future<SoundMeasurement>, 4> measured;
    // Without a thread to spare, a measurement runs when it is asked for.
    const auto measure = [&](size_t step, std::launch policy) {
        const auto task = [&bank, &patch = darkened[step]] { return measureSound(patch, bank); };
        try
        {
            measured[step] = std::async(policy, task);
        }
        catch (const std::system_error&)
        {
            measured[step] = std::async(std::launch::deferred, task);
        }
    };
    for (size_t step = 0; step < darkened.size(); ++step)
    {
        darkened[step] = generated;
        applyPresetAdjustments(darkened[step], 1.0f, darkeningSteps[step].warmthAdd, darkeningSteps[step].cutoffScale);
        if (step == 0 || (measuring == Measuring::atOnce && std::isfinite(darkeningFrom[category][step - 1])))
            measure(step, measuring == Measuring::atOnce ? std::launch::async : std::launch::deferred);
    }
    // A deferred measurement runs here, on this thread.
    const SoundMeasurement asGenerated = measured[0].get();
    const auto step = static_cast<size_t>(darkeningStepFor(category, asGenerated.brightness));
    if (step != 0 && !measured[step].valid())
        measure(step, std::launch::deferred);
    const double loudness = step == 0 ? asGenerated.loudnessDb : measured[step].get().loudnessDb;

    const auto [lowest, highest] = gainBounds(category);
    Patch tuned = darkened[step];
    // For example, with the bank at -18 dB and the sound at -24 dB, the factor is 10^(6/20), about
    // 2.0, before it is clamped into the category's gain range.
    tuned.level *= static_cast<float>(std::clamp(std::pow(10.0, (bankLoudnessDb - loudness) / 20.0), lowest, highest));
    return tuned;
}
