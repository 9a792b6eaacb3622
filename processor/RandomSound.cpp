#include "RandomSound.h"

#include "PatchGenerator.h"
#include "PresetBank.h"
#include "PresetPatch.h"
#include "SoundMeasure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double never = std::numeric_limits<double>::infinity();
#include "RandomSoundTuning.inc"

int clampedCategory(int category)
{
    return std::clamp(category, 0, 7);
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

int darkeningStepFor(int category, double brightness)
{
    int step = 0;
    for (const double from : darkeningFrom[clampedCategory(category)])
        step += brightness >= from ? 1 : 0;
    return step;
}

Patch tunedRandomPatch(int category, int seed, const WavetableBank& bank)
{
    category = clampedCategory(category);
    const Patch generated = generatePatch(category, seed);
    const SoundMeasurement measured = measureSound(generated, bank);
    const int step = darkeningStepFor(category, measured.brightness);

    Patch tuned = generated;
    applyPresetAdjustments(tuned, 1.0f, darkeningSteps[step].warmthAdd, darkeningSteps[step].cutoffScale);
    const double loudness = step == 0 ? measured.loudnessDb : measureSound(tuned, bank).loudnessDb;

    const auto [lowest, highest] = gainBounds(category);
    tuned.level *= static_cast<float>(std::clamp(std::pow(10.0, (bankLoudnessDb - loudness) / 20.0), lowest, highest));
    return tuned;
}
