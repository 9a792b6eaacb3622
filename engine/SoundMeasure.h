#pragma once

#include "Patch.h"
#include "Wavetable.h"

#include <functional>
#include <vector>

// The measure by which the factory bank was tuned, and by which random sounds are brought to the
// bank's loudness and brightness.
struct SoundMeasurement
{
    double loudnessDb = 0.0;  // K-weighted mean square of the mid signal over the phrase, in dB
    double brightness = 0.0;  // RMS of the first difference relative to RMS: grows with the spectral centroid
};

// Renders a short phrase (a held chord and a higher note on top) at 48 kHz and measures it.
SoundMeasurement measureSound(const Patch& patch, const WavetableBank& bank);

// The measured loudness of count sounds, the i-th made by soundAt(i), on up to `threads` threads.
std::vector<double> loudnessOfSounds(int count, const std::function<Patch(int)>& soundAt, const WavetableBank& bank,
                                     unsigned threads);

// The spread between the 10th and the 90th percentile of the values (0 for an empty list).
double interDecileSpread(std::vector<double> values);
