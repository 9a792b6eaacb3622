/*
 * Checks the geometry envelopeShape computes for drawing an attack, decay, sustain and release
 * envelope in a view, and the outline addEnvelopeOutline builds from it. With an 8-pixel margin, a
 * 306-by-66 view gives an inner width of 290, from x 8 to 298, and levels from top 8 to base 58.
 */
#include "EnvelopeShape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Segment widths as fractions of the inner width W.
struct Widths
{
    float attack, decay, sustain, release;
};

Widths widthsOf(const EnvelopeShape& s, float innerWidth)
{
    // The left margin of 8 is taken off attackEnd so the four widths add up to 1.
    return { (s.attackEnd - 8.0f) / innerWidth, (s.decayEnd - s.attackEnd) / innerWidth,
             (s.sustainEnd - s.decayEnd) / innerWidth, (s.releaseEnd - s.sustainEnd) / innerWidth };
}
} // namespace

TEST(EnvelopeShape, SegmentsAreAsWideAsTheRootOfTheirTimes)
{
    struct Case
    {
        const char* what;
        float a, d, r;
        Widths expected;
    };
    // Each time weighs the square root of its share of 5000 ms, and the sustain a fixed 0.25; each
    // segment's width is its weight over the sum of all four.
    const float shortSum = std::sqrt(1.0f / 5000.0f) + 2.0f * std::sqrt(5.0f / 5000.0f) + 0.25f;
    // At 5000 ms each time weighs 1, so the sum is 3.25, giving widths of 4/13 and 1/13; 1250 ms
    // weighs 0.5.
    const Case cases[] = {
        { "all 5 s: three equal segments and a short sustain", 5000.0f, 5000.0f, 5000.0f,
          { 4.0f / 13.0f, 4.0f / 13.0f, 1.0f / 13.0f, 4.0f / 13.0f } },
        { "shortest times: the sustain takes most of the width", 1.0f, 5.0f, 5.0f,
          { std::sqrt(1.0f / 5000.0f) / shortSum, std::sqrt(5.0f / 5000.0f) / shortSum, 0.25f / shortSum,
            std::sqrt(5.0f / 5000.0f) / shortSum } },
        { "1.25 s counts half of 5 s", 1250.0f, 5000.0f, 0.0f, { 0.5f / 1.75f, 1.0f / 1.75f, 0.25f / 1.75f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        const auto s = envelopeShape(c.a, c.d, 0.5f, c.r, 306.0f, 66.0f);
        const auto w = widthsOf(s, 290.0f);
        EXPECT_NEAR(w.attack, c.expected.attack, 1e-5f) << c.what;
        EXPECT_NEAR(w.decay, c.expected.decay, 1e-5f) << c.what;
        EXPECT_NEAR(w.sustain, c.expected.sustain, 1e-5f) << c.what;
        EXPECT_NEAR(w.release, c.expected.release, 1e-5f) << c.what;
        EXPECT_NEAR(s.releaseEnd, 298.0f, 1e-3f) << c.what;
    }
    // Worked through for the shortest times: 0.0141 + 2 × 0.0316 + 0.25 = 0.327, and 0.25 / 0.327
    // ≈ 0.764.
    EXPECT_NEAR(widthsOf(envelopeShape(1.0f, 5.0f, 0.5f, 5.0f, 306.0f, 66.0f), 290.0f).sustain, 0.764f, 0.001f);
}

TEST(EnvelopeShape, SustainLevelAndCurveControlPoints)
{
    const auto full = envelopeShape(100.0f, 400.0f, 1.0f, 300.0f, 306.0f, 66.0f);
    EXPECT_FLOAT_EQ(full.top, 8.0f);
    EXPECT_FLOAT_EQ(full.base, 58.0f);
    EXPECT_FLOAT_EQ(full.sustainLevel, full.top) << "sustain 1: the decay stays at the top";
    EXPECT_FLOAT_EQ(full.decayControl.y, full.top);

    const auto none = envelopeShape(100.0f, 400.0f, 0.0f, 300.0f, 306.0f, 66.0f);
    EXPECT_FLOAT_EQ(none.sustainLevel, none.base) << "sustain 0: the sustain lies on the base line";

    const auto half = envelopeShape(100.0f, 400.0f, 0.25f, 300.0f, 306.0f, 66.0f);
    // The sustain level runs from the base at 0 to the top at 1: 58 − 0.25 × (58 − 8) = 45.5.
    EXPECT_FLOAT_EQ(half.sustainLevel, 58.0f - 12.5f);
    // Control points sit a fifth of the way into the decay and release segments, at the level each
    // curve ends on.
    EXPECT_FLOAT_EQ(half.decayControl.x, half.attackEnd + 0.2f * (half.decayEnd - half.attackEnd));
    EXPECT_FLOAT_EQ(half.decayControl.y, half.sustainLevel);
    EXPECT_FLOAT_EQ(half.releaseControl.x, half.sustainEnd + 0.2f * (half.releaseEnd - half.sustainEnd));
    EXPECT_FLOAT_EQ(half.releaseControl.y, half.base);
}

TEST(EnvelopeShape, OutlineRunsFromTheBaseOverTheTopBackToTheBase)
{
    const auto s = envelopeShape(50.0f, 400.0f, 0.5f, 800.0f, 306.0f, 66.0f);
    juce::Path path;
    addEnvelopeOutline(path, s);
    juce::Path::Iterator it(path);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.elementType, juce::Path::Iterator::startNewSubPath);
    EXPECT_EQ(juce::Point<float>(it.x1, it.y1), juce::Point<float>(8.0f, s.base));
    int elements = 1;
    float lastX = 0.0f, lastY = 0.0f;
    while (it.next())
    {
        ++elements;
        // A quadratic element ends at its second point and other elements at their first, so these
        // track the end of the last element.
        lastX = it.elementType == juce::Path::Iterator::quadraticTo ? it.x2 : it.x1;
        lastY = it.elementType == juce::Path::Iterator::quadraticTo ? it.y2 : it.y1;
    }
    // The path has one start and four more elements, with the last ending on the base at
    // releaseEnd.
    EXPECT_EQ(elements, 5);
    EXPECT_FLOAT_EQ(lastX, s.releaseEnd);
    EXPECT_FLOAT_EQ(lastY, s.base);
    // The bounds reach y 8, so the attack peak touches the top.
    EXPECT_FLOAT_EQ(path.getBounds().getY(), 8.0f);

    // A view too small to draw in collapses the shape onto the margin.
    const auto tiny = envelopeShape(50.0f, 400.0f, 0.5f, 800.0f, 10.0f, 4.0f);
    EXPECT_FLOAT_EQ(tiny.releaseEnd, 8.0f);
    EXPECT_FLOAT_EQ(tiny.base, 8.0f);
}
