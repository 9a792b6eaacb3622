#pragma once

#include "Patch.h"
#include "PresetBank.h"

// The sound of one factory entry: the generated patch with the entry's three adjustments.
Patch patchForPreset(const PresetEntry& entry);

// The adjustments alone, applied to an already generated patch.
void applyPresetAdjustments(Patch& patch, float gain, float warmthAdd, float cutoffScale);
