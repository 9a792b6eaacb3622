/*
 * Forms an envelope's per-sample attack, decay and release factors, and records the settings and
 * rate so `follow` skips unchanged ones.
 */
#include "Envelope.h"

#include <algorithm>
#include <cstring>

void Envelope::formSteps(const EnvSettings& newSettings, float sampleRate)
{
    // Each time is floored at one sample; decay and release keep exp(-4.6 / samples) per sample,
    // so about 1 % remains after that time.
    steps = { 1.0f / std::max(newSettings.attack * sampleRate, 1.0f),
              std::exp(-4.6f / std::max(newSettings.decay * sampleRate, 1.0f)),
              std::exp(-4.6f / std::max(newSettings.release * sampleRate, 1.0f)) };
    std::memcpy(&settings, &newSettings, sizeof settings);
    stepsRate = sampleRate;
}
