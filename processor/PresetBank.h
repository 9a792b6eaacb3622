#pragma once

#include "PatchGenerator.h"

#include <vector>

// One factory sound: the generator's category and seed, a display name, and the three
// adjustments that preset loading applies to the generated patch.
struct PresetEntry
{
    int category = 0;          // a SoundCategory's number: the generator's recipe, the index into categoryNames
    int seed = 0;              // the generator's seed
    const char* name = "";     // UTF-8, zero-terminated; constant text that outlives the bank
    float gain = 1.0f;         // factor on the generated level
    float warmthAdd = 0.0f;    // added to the generated warmth
    float cutoffScale = 1.0f;  // factor on the generated cutoff
};

// A darkening step: added to the generated warmth (held at 0.95 by loading) and a factor on the
// generated cutoff.
struct DarkeningStep
{
    float warmthAdd = 0.0f;
    float cutoffScale = 1.0f;
};

// The bank's four darkening steps; step 0 leaves a sound as it is. Step 3 uses the rounded
// 0.4219 rather than 0.75 cubed.
inline constexpr DarkeningStep darkeningSteps[4] = { { 0.0f, 1.0f }, { 0.15f, 0.75f }, { 0.3f, 0.5625f }, { 0.45f, 0.4219f } };

// Display names of the categories, indexed by PresetEntry::category.
extern const char* const categoryNames[choiceCount<SoundCategory>];

// The 1000 factory sounds, category-major: entries 125k to 125k + 124 belong to category k.
// Built on the first call (thread-safe); every call returns the same vector, never changed.
const std::vector<PresetEntry>& presetBank();
