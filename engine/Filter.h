#pragma once

#include "Denormals.h"
#include "Voice.h"

#include <algorithm>
#include <cmath>
#include <optional>

// Rational saturator shared by the filter and the distortion, of a float or of every lane of a
// vector. Clamps to -4..4 with std::clamp's comparisons (a NaN passes through); odd and never
// falling: about v for small v, exactly 1 at 3 with zero slope, 172/171 at 4.
template <typename F>
VELMORAN_INLINE F saturate(F v)
{
    const F low = F{} - 4.0f;
    const F high = F{} + 4.0f;
    // Both tests on the input, side by side: at most one holds, so this is the clamp in two steps.
    const auto below = low > v;
    const auto above = high < v;
    v = above ? high : v;
    v = below ? low : v;
    const F v2 = v * v;
    return (v2 + 27.0f) * v / (9.0f * v2 + 27.0f);
}

// filterVoiceChunks (Voice.h) with the filter type given instead of the patch's; with no type the
// voices pass the drive and warmth stages alone.
void filterVoiceChunks(Voice* const* voices, VoiceChunk* chunks, int count, const Patch& patch,
                       std::optional<FilterType> type, VectorWidth vectorWidth);
