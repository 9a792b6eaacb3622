#include "Envelope.h"

#include <algorithm>
#include <cstring>

void Envelope::follow(const EnvSettings& newSettings, float sampleRate)
{
    if (std::memcmp(&settings, &newSettings, sizeof settings) == 0 && stepsRate == sampleRate)
        return;
    steps = { 1.0f / std::max(newSettings.attack * sampleRate, 1.0f),
              std::exp(-4.6f / std::max(newSettings.decay * sampleRate, 1.0f)),
              std::exp(-4.6f / std::max(newSettings.release * sampleRate, 1.0f)) };
    std::memcpy(&settings, &newSettings, sizeof settings);
    stepsRate = sampleRate;
}
