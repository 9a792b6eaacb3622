#pragma once

#include "Denormals.h"

// The running values of the filter channels side by side, one channel per lane, as the filter
// kernel runs them: both channels of up to eight voices.
struct FilterLanes
{
    static constexpr int count = 16;
    alignas(64) float stage[4][count];  // the four stage states
    alignas(64) float diodeDc[count];   // the diode ladder's slow average of the fourth stage
    alignas(64) float warm1[count];     // the two warmth low-passes
    alignas(64) float warm2[count];
};

// One voice's filter state, left and right channel: what its filter carries from one sample to
// the next, the comb's delay lines, and the warmth coefficient with the amount and rate it came from.
class FilterState
{
public:
    static constexpr int combLength = 2048;

    // The warmth stage's low-pass coefficient for a warmth amount at a sample rate; formed again
    // only when either changes.
    float warmthCoefficient(float warmth, float sampleRate)
    {
        if (warmth != warmthAmount || sampleRate != warmthRate)
            formWarmthCoefficient(warmth, sampleRate);
        return warmthCoef;
    }

    // One step of the feedback comb on a channel's line: input K, feedback gain, delay in samples
    // (2..2047). Returns 0.6 x (input + delayed sample).
    float comb(int channel, float K, float gain, int delay)
    {
        float* line = combLine[channel];
        int& write = combWrite[channel];
        const float y = line[(write - delay) & combMask];
        line[write & combMask] = flushTiny(gain * y + K);
        write = (write + 1) & combMask;
        return 0.6f * (y + K);
    }

    // Both channels into lanes first and first + 1, and back from them.
    void loadInto(FilterLanes& lanes, int first) const
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const int lane = first + ch;
            for (int n = 0; n < 4; ++n)
                lanes.stage[n][lane] = stage[ch][n];
            lanes.diodeDc[lane] = diodeDc[ch];
            lanes.warm1[lane] = warm1[ch];
            lanes.warm2[lane] = warm2[ch];
        }
    }

    void storeFrom(const FilterLanes& lanes, int first)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const int lane = first + ch;
            for (int n = 0; n < 4; ++n)
                stage[ch][n] = lanes.stage[n][lane];
            diodeDc[ch] = lanes.diodeDc[lane];
            warm1[ch] = lanes.warm1[lane];
            warm2[ch] = lanes.warm2[lane];
        }
    }

private:
    friend struct FilterStateProbe;  // tests read and seed the running values and lines

    static constexpr int combMask = combLength - 1;

    void formWarmthCoefficient(float warmth, float sampleRate);

    float stage[2][4] = {};
    float diodeDc[2] = {};
    float warm1[2] = {};
    float warm2[2] = {};
    float combLine[2][combLength] = {};
    int combWrite[2] = {};

    float warmthAmount = -1.0f;
    float warmthRate = 0.0f;
    float warmthCoef = 0.0f;
};
