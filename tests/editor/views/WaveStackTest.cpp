/*
 * Tests the stacked wavetable view. It checks the geometry derived from the view size and the
 * points traced from a table's level 0 blended between two neighbouring frames at a morph
 * position. It also covers a view too small to draw, clamping a raw table index into the bank, and
 * the caption in both languages. markedTable encodes frame and sample into every value, so the y
 * of a drawn point reveals exactly what was read.
 */
#include "EditorTestSupport.h"
#include "WaveStack.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Frame f, sample s of level 0 holds a value that names both, so a point tells what it read.
float marker(int frame, int sample)
{
    // Frames step by 1/32 and samples by 1/65536. Even sample 1023 adds only about 0.0156, less
    // than one frame step, so no two frames overlap. All values stay within about ±0.5.
    return -0.5f + (float) frame / 32.0f + (float) sample / 65536.0f;
}

Wavetable markedTable()
{
    Wavetable table;
    // Filling with 7, far outside the marker range, makes any read from a level other than 0 miss
    // the tolerance.
    table.data.assign(Wavetable::totalSize, 7.0f); // other levels must never be read
    for (int f = 0; f < Wavetable::numFrames; ++f)
        for (int s = 0; s < Wavetable::frameSize; ++s)
            table.data[(size_t) (f * Wavetable::frameSize + s)] = marker(f, s);
    return table;
}
} // namespace

TEST(WaveStack, GeometryFollowsTheViewSize)
{
    // Width loses 16 and height 12 for margins. The stack offset is 18 % of the inner width and 38
    // % of the inner height, and one frame takes the remainder.
    const auto g = WaveStackGeometry::forView(420.0f, 82.0f);
    EXPECT_FLOAT_EQ(g.innerWidth, 404.0f);
    EXPECT_FLOAT_EQ(g.innerHeight, 70.0f);
    EXPECT_FLOAT_EQ(g.dx, 0.18f * 404.0f);
    EXPECT_FLOAT_EQ(g.dy, 0.38f * 70.0f);
    EXPECT_FLOAT_EQ(g.frameWidth, 404.0f - 0.18f * 404.0f);
    EXPECT_FLOAT_EQ(g.frameHeight, 70.0f - 0.38f * 70.0f);
}

TEST(WaveStack, PointsTraceTheTableBlendedBetweenNeighbouringFrames)
{
    const auto table = markedTable();
    const auto g = WaveStackGeometry::forView(420.0f, 82.0f);
    struct Case
    {
        float morph;
        int frame0, frame1;
        float frac;
    };
    // The frame position is morph · 31. 0.5 gives 15.5, which is frames 15 and 16 at half each.
    // 0.1 gives 3.1, which is frames 3 and 4 at 0.1.
    const Case cases[] = {
        { 0.0f, 0, 1, 0.0f },   // top right of the stack
        { 1.0f, 31, 31, 0.0f }, // the last frame exactly, no frame beyond it
        { 0.5f, 15, 16, 0.5f },
        { 0.1f, 3, 4, 0.1f },
    };
    WaveFramePoints points;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.morph);
        computeWaveFramePoints(table, c.morph, g, points);
        // As morph grows, the drawn frame slides left by up to dx and down by up to dy.
        const float ox = (1.0f - c.morph) * g.dx;
        const float oy = c.morph * g.dy;
        for (int n = 0; n < waveFramePointCount; ++n)
        {
            // Point n reads sample 8n, wrapping at 1024, so a point at n = 128 reads sample 0
            // again.
            const int s = (8 * n) % 1024;
            const float expected = marker(c.frame0, s) + (marker(c.frame1, s) - marker(c.frame0, s)) * c.frac;
            // This inverts the y mapping. The centre line is at 6 + oy + half the frame height, a
            // value of 1 rises 0.45 of the frame height, and up is positive.
            const float read = (6.0f + oy + g.frameHeight / 2.0f - points[(size_t) n].y) / (0.45f * g.frameHeight);
            ASSERT_NEAR(read, expected, 1e-4f) << "point " << n;
            ASSERT_NEAR(points[(size_t) n].x, 8.0f + ox + (float) n * g.frameWidth / 128.0f, 1e-3f);
        }
        EXPECT_EQ(points.back().y, points.front().y) << "the cycle closes on sample 0";
    }
}

TEST(WaveStack, TinyViewCollapsesWithoutFailing)
{
    const auto table = markedTable();
    // Every point lands on (8, 6), the bare margins. The offsets and frame sizes collapse to zero
    // instead of going negative.
    const auto g = WaveStackGeometry::forView(10.0f, 8.0f);
    WaveFramePoints points;
    computeWaveFramePoints(table, 0.7f, g, points);
    for (const auto& p : points)
    {
        EXPECT_EQ(p, juce::Point<float>(8.0f, 6.0f));
    }
}

TEST(WaveStack, TableIndexStaysInsideTheBank)
{
    struct Case
    {
        float raw;
        int bankSize;
        int expected;
    };
    // The raw value is floored and held at bankSize − 1, so 15 in a bank of 12 gives 11. An empty
    // bank gives −1.
    const Case cases[] = { { 3.7f, 12, 3 }, { 11.0f, 12, 11 }, { 15.0f, 12, 11 }, { 5.0f, 4, 3 }, { 0.0f, 0, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ(waveViewTableIndex(c.raw, c.bankSize), c.expected) << c.raw << " of " << c.bankSize;
}

TEST(WaveStack, CaptionNamesTheTableAndThePosition)
{
    struct Case
    {
        int table;
        float position;
        bool english;
        const char* expected;
    };
    // Percent rounds half to even: 12.5 becomes 12 and 37.5 becomes 38. A table index beyond the
    // names leaves the name empty but keeps the percentage.
    const Case cases[] = {
        { 0, 0.5f, false, "Analog  50 %" },   { 1, 1.0f, false, "Vokal  100 %" },
        { 0, 0.125f, false, "Analog  12 %" }, // half to even
        { 0, 0.375f, false, "Analog  38 %" }, { 10, 0.0f, false, "Kör  0 %" },
        { 12, 0.5f, false, "  50 %" },        { 1, 0.25f, true, "Vocal  25 %" },
    };
    for (const auto& c : cases)
    {
        // A fresh scope per case sets the language that waveViewCaption reads.
        LanguageScope language(c.english, c.english);
        EXPECT_EQ(waveViewCaption(c.table, c.position), juce::String::fromUTF8(c.expected));
    }
}
