#pragma once

#include "Denormals.h"

#include <algorithm>
#include <cmath>

// Rational saturator shared by the filter and the distortion. Clamps to -4..4; odd and never
// falling: about v for small v, exactly 1 at 3 with zero slope, 172/171 at 4.
inline float saturate(float v)
{
    v = std::clamp(v, -4.0f, 4.0f);
    const float v2 = v * v;
    return (v2 + 27.0f) * v / (9.0f * v2 + 27.0f);
}
