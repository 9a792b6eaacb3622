/*
 * Forms the warmth low-pass coefficient, caching the amount and rate so warmthCoefficient skips
 * recomputation.
 */
#include "FilterState.h"

#include <cmath>

void FilterState::formWarmthCoefficient(float warmth, float sampleRate)
{
    const float corner = 14000.0f * std::exp2(-2.6f * warmth);
    warmthCoef = std::exp(-6.28318531f * corner / sampleRate);
    warmthAmount = warmth;
    warmthRate = sampleRate;
}
