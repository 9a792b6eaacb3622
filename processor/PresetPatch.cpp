/*
 * Rebuilds a factory entry's sound: it generates from the entry's category and seed, then scales
 * cutoff and level and adds warmth, capped.
 */
#include "PresetPatch.h"

#include "PatchGenerator.h"

#include <algorithm>

void applyPresetAdjustments(Patch& patch, float gain, float warmthAdd, float cutoffScale)
{
    patch.warmth = std::min(patch.warmth + warmthAdd, 0.95f);
    patch.cutoff *= cutoffScale;
    patch.level *= gain;
}

Patch patchForPreset(const PresetEntry& entry)
{
    Patch p = generatePatch(entry.category, entry.seed);
    applyPresetAdjustments(p, entry.gain, entry.warmthAdd, entry.cutoffScale);
    return p;
}
