#pragma once

#include "Patch.h"

// Builds a complete sound from a category and a seed. Categories 0-7 pick a recipe
// ("BAS", "LEAD", "PLOCK", "MATTA", "SEKVENS", "STAB", "MASKIN", "KLONK"); any other value
// uses the "KLONK" recipe but still enters the seed mixing and the lane-route rule.
// The result depends on the two integers alone and is bit-exact: single precision, every
// product and sum rounded on its own, truncating float-to-int conversion.
// Allocates the route list; never call it on the audio thread.
Patch generatePatch(int category, int seed);
