/*
 * Computes a stylised decibel level for each filter type at a frequency. It samples that level at
 * 121 log-spaced frequencies and turns the results into points held inside a drawing area.
 */
#include "FilterCurve.h"

#include <cmath>

float filterCurveLevel(const FilterCurveSettings& s, float frequency)
{
    if (!s.on)
        return 0.0f;

    const float r = s.resonance;
    const float x = frequency / s.cutoff;
    // The bump peaks at 22 r² dB at the cutoff (x = 1) and narrows with the 30 factor. At r = 1
    // and x = 1.2 it gives 22 / 2.2 = 10 dB.
    const float peak = 22.0f * r * r;
    const float bump = peak / (30.0f * (x - 1.0f) * (x - 1.0f) + 1.0f);

    switch (s.type)
    {
        case FilterType::ladder:
            return bump - 10.0f * std::log10(1.0f + std::pow(x, 8.0f));
        case FilterType::diode:
        {
            const float lowCut = x < 0.15f ? 40.0f * (0.15f - x) : 0.0f;
            return 0.8f * bump - 10.0f * std::log10(1.0f + std::pow(x, 6.0f)) - lowCut;
        }
        case FilterType::scream:
            return 1.2f * bump - 10.0f * std::log10(1.0f + std::pow(x, 4.0f)) + 2.0f * s.drive;
        case FilterType::sweep:
            return bump - 6.0f * std::abs(std::log2(x)) * (1.0f - 0.5f * r);
        case FilterType::comb:
            // Comb leaves the switch and uses the cosine ripple below, as does any type the switch
            // does not list.
            break;
    }
    return 12.0f * r * std::cos(6.2831f * x) - 6.0f - 3.0f * std::log10(x + 1.0f);
}

float filterCurveFrequency(int index)
{
    // Index 0 gives 20 Hz, 60 gives about 632 Hz (20 · 1000^0.5), and 120 gives 20 kHz.
    return 20.0f * std::pow(1000.0f, (float) index / 120.0f);
}

void computeFilterCurvePoints(const FilterCurveSettings& settings, juce::Rectangle<float> area,
                              FilterCurvePoints& points)
{
    const float ax = area.getX();
    const float ay = area.getY();
    const float aw = area.getWidth();
    const float ah = area.getHeight();
    const float zeroDb = ay + 0.35f * ah;
    const float top = ay + 2.0f;
    const float bottom = ay + ah - 2.0f;

    for (int i = 0; i < filterCurvePointCount; ++i)
    {
        const float level = filterCurveLevel(settings, filterCurveFrequency(i));
        // 70 dB spans the full height, and positive levels move the point up from the 0 dB line.
        const float py = zeroDb - ah * level / 70.0f;
        // Written so that a level that is not a number lands on the bottom edge.
        const float held = py < top ? top : (py < bottom ? py : bottom);
        points[(size_t) i] = { ax + aw * (float) i / 120.0f, held };
    }
}
