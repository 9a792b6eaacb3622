/*
 * Lays out the wave view's stack of frames and turns a morph position into the blended outline of
 * two neighbouring frames. It also picks the table index and the caption that the view shows.
 */
#include "WaveStack.h"

#include "ChoiceLists.h"
#include "TextLookup.h"

#include <cmath>

WaveStackGeometry WaveStackGeometry::forView(float viewWidth, float viewHeight)
{
    WaveStackGeometry g;
    g.innerWidth = juce::jmax(0.0f, viewWidth - 16.0f);
    g.innerHeight = juce::jmax(0.0f, viewHeight - 12.0f);
    // The stack shifts 18 % of the inner width across and 38 % of its height down, and each frame
    // gets what remains.
    g.dx = 0.18f * g.innerWidth;
    g.dy = 0.38f * g.innerHeight;
    g.frameWidth = g.innerWidth - g.dx;
    g.frameHeight = g.innerHeight - g.dy;
    return g;
}

void computeWaveFramePoints(const Wavetable& table, float morph, const WaveStackGeometry& geometry,
                            WaveFramePoints& points)
{
    constexpr int lastFrame = Wavetable::numFrames - 1;
    // With a last frame of 31, m = 0.5 gives 15.5, blending frames 15 and 16 half and half.
    const float fp = (float) lastFrame * morph;
    const int i0 = juce::jlimit(0, lastFrame, (int) fp);
    const float frac = fp - (float) i0;
    // i1 is held at the last frame, so morph 1 reads no frame past the end.
    const int i1 = juce::jmin(i0 + 1, lastFrame);
    const float* f0 = table.frame(0, i0);
    const float* f1 = table.frame(0, i1);

    // As morph rises, the outline moves left by up to dx and down by up to dy.
    const float ox = (1.0f - morph) * geometry.dx;
    const float oy = morph * geometry.dy;
    const float fw = geometry.frameWidth;
    const float fh = geometry.frameHeight;
    const int step = Wavetable::frameSize / (waveFramePointCount - 1);

    for (int n = 0; n < waveFramePointCount; ++n)
    {
        // The modulo wraps the last point back to sample 0, which closes the cycle.
        const int s = (step * n) % Wavetable::frameSize;
        const float v = f0[s] + (f1[s] - f0[s]) * frac;
        points[(size_t) n] = { 8.0f + ox + (float) n * fw / 128.0f, 6.0f + oy + fh / 2.0f - 0.45f * fh * v };
    }
}

int waveViewTableIndex(float rawTable, int bankSize)
{
    // For example, a raw 3.7 in a bank of 4 gives 3, and a raw 9 also gives 3.
    return bankSize <= 0 ? -1 : juce::jlimit(0, bankSize - 1, truncatedToInt(rawTable));
}

juce::String waveViewCaption(int tableIndex, float position)
{
    const auto& names = wavetableNames();
    const juce::String name = juce::isPositiveAndBelow(tableIndex, names.size()) ? names[tableIndex] : juce::String();
    // lrint rounds in the default mode, to nearest with ties to even.
    const long percent = std::lrint(position * 100.0f);
    return ::translate(name) + "  " + juce::String((juce::int64) percent) + " %";
}
