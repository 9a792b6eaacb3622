#pragma once

#include "Patch.h"

// The generator's sound categories, numbered as the bank numbers them: "BAS", "LEAD", "PLOCK",
// "MATTA", "SEKVENS", "STAB", "MASKIN", "KLONK".
enum class SoundCategory : int { bass, lead, pluck, pad, sequence, stab, machine, clonk };
template <>
inline constexpr int choiceCount<SoundCategory> = choiceIndex(SoundCategory::clonk) + 1;

// Builds a complete sound from a category's number and a seed. The number picks the category's
// recipe; any number outside the categories uses the clonk recipe but still enters the seed
// mixing. The result depends on the two integers alone and is bit-exact: single precision, every
// product and sum rounded on its own, truncating float-to-int conversion.
// Allocates the route list; never call it on the audio thread.
Patch generatePatch(int category, int seed);
