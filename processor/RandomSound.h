#pragma once

#include "Patch.h"
#include "Wavetable.h"

// How tunedRandomPatch measures a sound's darkened forms; both give the same sound.
enum class Measuring
{
    inTurn,  // the sound as generated, then the one darkened form its brightness asks for
    atOnce   // with every darkened form its category uses, on threads of their own: the wait of
             // one render rather than two, for more work
};

// A whole new sound of a category (0-7) from the generator's seed, tuned the way the factory
// bank's sounds are: measured by measureSound, darkened by the step the bank gives its sounds of
// that brightness, and given the gain that brings it to the bank's loudness within the gains
// the bank's sounds of that category have. Not for the audio thread.
Patch tunedRandomPatch(int category, int seed, const WavetableBank& bank, Measuring measuring = Measuring::inTurn);

// The darkening step (0-3) the bank gives its sounds of a category at this brightness.
int darkeningStepFor(int category, double brightness);
