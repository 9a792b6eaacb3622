#pragma once

#include "Choices.h"

#include <cmath>

// The LFO shapes that are closed functions of the phase p (0 <= p < 1), shared by the voices and
// the editor's LFO plot: sine, triangle (1 at the cycle start, -1 at mid-cycle), falling saw,
// square (1 for the first half including p = 0). Any other shape gives 0.
inline float lfoPhaseShape(LfoShape shape, float p)
{
    switch (shape)
    {
        case LfoShape::sine:
            return std::sin(6.28318531f * p);
        case LfoShape::triangle:
            return std::fabs(p - 0.5f) * 4.0f - 1.0f;
        case LfoShape::saw:
            return 1.0f - 2.0f * p;
        case LfoShape::square:
            return p < 0.5f ? 1.0f : -1.0f;
        default:
            return 0.0f;
    }
}

// Cosine glide from one level to the next as f runs from 0 to 1 (the "Mjuk" shape).
inline float lfoGlide(float from, float to, float f)
{
    return from + (to - from) * (0.5f - 0.5f * std::cos(3.14159274f * f));
}
