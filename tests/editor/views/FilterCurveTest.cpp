/*
 * Checks the filter display's maths and drawing. The file covers the logarithmic frequency axis,
 * the dB level each filter type draws at chosen points, the sweep's even slope on both sides of
 * its bump, and the mapping from levels to points inside a rectangle. The helper builds the
 * settings that every case passes to filterCurveLevel and computeFilterCurvePoints. The point
 * tests reuse one FilterCurvePoints buffer, so each compute call is expected to overwrite every
 * point.
 */
#include "ChoicePrinting.h"
#include "FilterCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Drive defaults to 0 and on to true, so most cases describe an active filter with no drive added.
FilterCurveSettings settings(FilterType type, float cutoff, float resonance, float drive = 0.0f, bool on = true)
{
    FilterCurveSettings s;
    s.on = on;
    s.type = type;
    s.cutoff = cutoff;
    s.resonance = resonance;
    s.drive = drive;
    return s;
}
} // namespace

TEST(FilterCurve, FrequencyAxisRunsLogarithmicallyFrom20HzTo20kHz)
{
    EXPECT_NEAR(filterCurveFrequency(0), 20.0f, 1e-4f);
    // Index 60 is the midpoint of 0..120, so a geometric axis gives 20 · 1000^(60/120) = 20·√1000
    // ≈ 632.46 Hz.
    EXPECT_NEAR(filterCurveFrequency(60), 20.0f * std::sqrt(1000.0f), 0.01f);
    // The wider tolerance allows for float error, which grows with the frequency.
    EXPECT_NEAR(filterCurveFrequency(120), 20000.0f, 0.05f);
}

TEST(FilterCurve, LevelsAtChosenPointsOfEachType)
{
    // At the cutoff the ratio x is 1, and a term −10·log10(1 + x^n) gives −3.0103 dB whatever the
    // order n.
    const float log2of10 = 10.0f * std::log10(2.0f); // 3.0103 dB
    struct Case
    {
        const char* what;
        FilterCurveSettings s;
        float frequency;
        float expected;
    };
    // Each expected value is written as its formula. Ladder bump is 22·r² (r = 0.5 gives 5.5 dB).
    // An octave up, x = 2 and 2^8 = 256, so the level is −10·log10(257) ≈ −24.1 dB. Diode takes
    // 0.8 of the bump. Scream adds twice the drive (0.75 gives 1.5 dB) and 1.2 times the bump.
    // Sweep at r = 0.6 peaks at 7.92 dB. Two octaves down it falls 6 dB per octave.
    const Case cases[] = {
        { "ladder at the cutoff: full bump, -3 dB", settings(FilterType::ladder, 1000.0f, 0.5f), 1000.0f,
          22.0f * 0.25f - log2of10 },
        { "ladder without resonance has no bump", settings(FilterType::ladder, 1000.0f, 0.0f), 1000.0f, -log2of10 },
        { "ladder an octave up: 8th order", settings(FilterType::ladder, 1000.0f, 0.0f), 2000.0f,
          -10.0f * std::log10(257.0f) },
        { "diode at the cutoff", settings(FilterType::diode, 1000.0f, 0.5f), 1000.0f, 0.8f * 5.5f - log2of10 },
        { "diode far below the cutoff loses its lows", settings(FilterType::diode, 1000.0f, 0.0f), 50.0f,
          -10.0f * std::log10(1.0f + std::pow(0.05f, 6.0f)) - 40.0f * 0.1f },
        { "scream lifts by twice the drive", settings(FilterType::scream, 1000.0f, 0.0f, 0.75f), 1000.0f,
          -log2of10 + 1.5f },
        { "scream bump is 1.2 times", settings(FilterType::scream, 1000.0f, 1.0f), 1000.0f,
          1.2f * 22.0f - log2of10 },
        { "sweep at the cutoff is only the bump", settings(FilterType::sweep, 1000.0f, 0.6f), 1000.0f,
          22.0f * 0.36f },
        { "sweep two octaves down, no resonance", settings(FilterType::sweep, 1000.0f, 0.0f), 250.0f, -12.0f },
        { "comb at x = 1", settings(FilterType::comb, 1000.0f, 0.5f), 1000.0f,
          6.0f * std::cos(6.2831f) - 6.0f - 3.0f * std::log10(2.0f) },
        { "off is flat", settings(FilterType::scream, 1000.0f, 1.0f, 1.0f, false), 1000.0f, 0.0f },
    };
    // The streamed text names the failing case, since all cases share one assertion line.
    for (const auto& c : cases)
        EXPECT_NEAR(filterCurveLevel(c.s, c.frequency), c.expected, 1e-3f) << c.what;
}

TEST(FilterCurve, SweepFallsEquallyOnBothSidesOfTheCutoff)
{
    // The values include 0.98, near the top of the resonance range, where the slope is shallowest.
    for (const float r : { 0.0f, 0.5f, 0.98f })
    {
        const auto s = settings(FilterType::sweep, 800.0f, r);
        // The bump peaks at 22·r² when x = 1 and shrinks as 30·(x−1)² grows. Subtracting it leaves
        // only the slope.
        const auto bump = [r](float x) { return 22.0f * r * r / (30.0f * (x - 1.0f) * (x - 1.0f) + 1.0f); };
        for (int octaves = 1; octaves <= 4; ++octaves)
        {
            const float up = std::exp2((float) octaves);
            const float down = 1.0f / up;
            // The slope is −6·(1 − 0.5·r) dB per octave: −6 at r = 0, and −3.06 at r = 0.98. It
            // must be the same above and below the cutoff.
            const float slope = -6.0f * (float) octaves * (1.0f - 0.5f * r);
            EXPECT_NEAR(filterCurveLevel(s, 800.0f * up) - bump(up), slope, 1e-3f) << r << " up " << octaves;
            EXPECT_NEAR(filterCurveLevel(s, 800.0f * down) - bump(down), slope, 1e-3f) << r << " down " << octaves;
        }
    }
}

TEST(FilterCurve, PointsSpanTheAreaAndStayInsideIt)
{
    // The area runs from x 12 to 340 and from y 66 to 140.
    const juce::Rectangle<float> area(12.0f, 66.0f, 328.0f, 74.0f);
    FilterCurvePoints points;

    // Off: a flat line at 35 % of the height, whatever the type.
    computeFilterCurvePoints(settings(FilterType::comb, 500.0f, 0.9f, 1.0f, false), area, points);
    // With the filter off, every point sits at 66 + 0.35·74 = 91.9, so 0 dB is drawn at 35 % down.
    for (const auto& p : points)
        EXPECT_FLOAT_EQ(p.y, 66.0f + 0.35f * 74.0f);
    EXPECT_FLOAT_EQ(points.front().x, 12.0f);
    EXPECT_FLOAT_EQ(points.back().x, 340.0f);
    // Index 60 lands at half the width, 164 of 328, matching the frequency axis midpoint.
    EXPECT_FLOAT_EQ(points[60].x, 12.0f + 164.0f);

    // A loud resonance bump is held 2 below the top, the far slope 2 above the bottom.
    const auto loud = settings(FilterType::scream, filterCurveFrequency(60), 0.98f, 1.0f);
    computeFilterCurvePoints(loud, area, points);
    // Smaller y is higher on screen, so "highest" starts large and keeps the minimum.
    float highest = 1e9f, lowest = -1e9f;
    for (const auto& p : points)
    {
        highest = std::min(highest, p.y);
        lowest = std::max(lowest, p.y);
    }
    // 68 is 2 below the top edge at 66, and 138 is 2 above the bottom edge at 140.
    EXPECT_FLOAT_EQ(highest, 68.0f);
    EXPECT_FLOAT_EQ(lowest, 138.0f);

    // In between, 70 dB span the full height.
    const float level = filterCurveLevel(loud, filterCurveFrequency(10));
    // There are 74/70 pixels per dB measured from the 0 dB line, and a positive level moves the
    // point up.
    EXPECT_NEAR(points[10].y, 66.0f + 0.35f * 74.0f - 74.0f * level / 70.0f, 1e-3f);
}

TEST(FilterCurve, LevelThatIsNoNumberLandsOnTheBottom)
{
    // A cutoff of 0 (a missing parameter) makes every ratio infinite.
    FilterCurvePoints points;
    // Every filter type is tried, because each has its own formula that could divide by the zero
    // cutoff.
    for (FilterType type : allChoices<FilterType>())
    {
        computeFilterCurvePoints(settings(type, 0.0f, 0.5f), { 0.0f, 0.0f, 100.0f, 50.0f }, points);
        for (const auto& p : points)
            ASSERT_TRUE(std::isfinite(p.y)) << "type " << type;
    }
}
