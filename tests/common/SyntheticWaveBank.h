/*
 * Builds a two-table bank from sums of sines on the first call, so wave tests get fixed, varied
 * data.
 */
#pragma once

#include "Wavetable.h"

#include <cmath>

// Two tables of waves within -1..1 that differ from frame to frame and level to level.
inline const WavetableBank& waveBank()
{
    static const WavetableBank bank = [] {
        WavetableBank b(2);
        for (int t = 0; t < 2; ++t)
        {
            b[t].data.resize(Wavetable::totalSize);
            for (int k = 0; k < Wavetable::totalSize; ++k)
            {
                const int level = k / Wavetable::levelSize;
                const int frame = (k / Wavetable::frameSize) % Wavetable::numFrames;
                const float w = 6.2831853f * static_cast<float>(k % Wavetable::frameSize) / 1024.0f;
                // h runs from 1 to 5; level 0, frame 2, table 1 gives 1 + 3 % 5 = 4, a second sine
                // at four times the first's rate, subtracted because t is 1.
                const float h = static_cast<float>(1 + (level + frame + t) % 5);
                b[t].data[k] = 0.7f * std::sin(w + 0.1f * frame) + 0.25f * std::sin(h * w) * (t == 0 ? 1.0f : -1.0f);
            }
            b[t].layOutFramePairs();
        }
        return b;
    }();
    return bank;
}
