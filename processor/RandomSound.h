#pragma once

#include "Patch.h"
#include "Wavetable.h"

// A whole new sound of a category (0-7) from the generator's seed, tuned the way the factory
// bank's sounds are: measured by measureSound, darkened by the step the bank gives its sounds of
// that brightness, and given the gain that brings it to the bank's loudness within the gains
// the bank's sounds of that category have. Renders the sound twice at most; not for the audio
// thread.
Patch tunedRandomPatch(int category, int seed, const WavetableBank& bank);

// The darkening step (0-3) the bank gives its sounds of a category at this brightness.
int darkeningStepFor(int category, double brightness);
