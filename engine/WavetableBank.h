#pragma once

#include "HarmonicRecipes.h"
#include "VectorWidth.h"
#include "Wavetable.h"

#include <memory>
#include <string>

// Renders one recipe into a band-limited table: frame f is the recipe at morph f / 31,
// level L sums its first harmonicsAtLevel(L) harmonics, and every frame is scaled so
// that its level-0 version peaks at magnitude 1 (all levels share that divisor). The width is that
// of the transform's vectors; every width gives the same table.
Wavetable renderWavetable(std::string name, HarmonicRecipe recipe, VectorWidth width = widestVectorWidth());

// Sine-fold spectrum: y = sin(Q sin x), Q from 1 (frame 0) to 7 (frame 31); odd harmonics only.
SpectrumTable measureViktSpectrum(VectorWidth width = widestVectorWidth());

// Quantised-sine spectrum: y = round(a sin x) / a, a = 32 - frame; harmonics 1-256.
SpectrumTable measureBitSpectrum(VectorWidth width = widestVectorWidth());

// Renders the twelve built-in tables in their fixed order.
WavetableBank buildWavetableBank(VectorWidth width = widestVectorWidth());

// The process's one bank of the twelve tables: the first call builds it and every later call
// shares it until the program or module unloads. Immutable; any thread.
std::shared_ptr<const WavetableBank> sharedWavetableBank();
