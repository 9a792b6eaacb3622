/*
 * Paints one oscillator's wavetable as a faded stack of ten frames, with the current morph frame
 * on top and a caption, and decides when a repaint is needed. repaintIfChanged and paint both set
 * lastTable and lastPosition, so either one settles the picture until the table or position moves
 * again. Ghost outlines are stroked once per table, size and pixel scale and then only filled. The
 * caption is rebuilt only when its table or percentage changes.
 */
#include "WaveView.h"

#include "Fonts.h"
#include "ParameterIds.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

#include <cmath>

namespace
{
constexpr juce::uint8 ghostAlpha = 46;
// Position changes of up to a fifth of a percent of the 0-1 range request no repaint.
constexpr float repaintDistance = 0.002f;
} // namespace

WaveView::WaveView(VelmoranProcessor& proc, int index)
    : processor(proc),
      oscIndex(index),
      table(proc.parameterTree(), oscParamId(index, OscParam::table)),
      position(proc.parameterTree(), oscParamId(index, OscParam::pos)),
      on(proc.parameterTree(), oscParamId(index, OscParam::on))
{
}

bool WaveView::repaintIfChanged()
{
    const int tableNow = waveViewTableIndex(table.get(), (int) processor.wavetableBank().size());
    const float positionNow = position.get();
    // The first call always passes, because lastTable starts at -1 and lastPosition starts outside
    // 0-1.
    if (tableNow == lastTable && std::abs(lastPosition - positionNow) <= repaintDistance)
        return false;
    // Asked for, so a view that is not painted yet is not asked again for the same picture.
    lastTable = tableNow;
    lastPosition = positionNow;
    repaint();
    return true;
}

void WaveView::paint(juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    drawViewBackground(g, w, h);

    // Uses the same index rule as repaintIfChanged, so both sides compare like with like.
    const int tableIndex = waveViewTableIndex(table.get(), (int) processor.wavetableBank().size());
    const float pos = position.get();
    const bool isOn = on.get() > 0.5f;
    // Recorded here as well, so a paint that was requested from elsewhere still counts as drawn.
    lastTable = tableIndex;
    lastPosition = pos;

    const auto geometry = WaveStackGeometry::forView(w, h);

    if (tableIndex >= 0)
    {
        const Wavetable& wavetable = processor.wavetableBank()[(size_t) tableIndex];
        // Stroked outlines depend on the physical pixel scale, so the scale is part of the cache
        // key.
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        // Comparing the table's address ties the cache to that bank entry.
        if (!(ghosts.table == &wavetable && ghosts.width == w && ghosts.height == h && ghosts.scale == scale))
        {
            for (int n = 0; n < ghostCount; ++n)
                buildFrameOutline(wavetable, (float) n / (float) (ghostCount - 1), geometry, 1.0f, scale,
                                  ghosts.outlines[(size_t) n]);
            ghosts.table = &wavetable;
            ghosts.width = w;
            ghosts.height = h;
            ghosts.scale = scale;
        }
        g.setColour(palette::dimText.withAlpha(ghostAlpha));
        // Filled from the morph-1 ghost back to the morph-0 one, all in the same faint colour.
        for (int n = ghostCount - 1; n >= 0; --n)
            g.fillPath(ghosts.outlines[(size_t) n]);

        const auto oscColour = oscIndex == 0 ? palette::orange : palette::cyan;
        // The current frame is 2 units wide against 1 for the ghosts, and it is dimmed while the
        // oscillator is off.
        buildFrameOutline(wavetable, pos, geometry, 2.0f, scale, stroke);
        g.setColour(isOn ? oscColour : palette::dimText);
        g.fillPath(stroke);
    }

    g.setColour(palette::dimText);
    g.setFont(editorFont(10.0f, false));
    // The rounded percentage, not the raw position, decides whether the caption is rebuilt, so its
    // text changes only when the shown number does.
    const long percent = std::lrint(pos * 100.0f);
    if (tableIndex != captionTable || percent != captionPercent)
    {
        caption = waveViewCaption(tableIndex, pos);
        captionTable = tableIndex;
        captionPercent = percent;
    }
    g.drawText(caption,
               juce::Rectangle<float>(8.0f, 4.0f, geometry.innerWidth, juce::jmax(0.0f, h - 8.0f)),
               juce::Justification::topRight, true);
}

void WaveView::buildFrameOutline(const Wavetable& wavetable, float morph, const WaveStackGeometry& geometry,
                                 float thickness, float scale, juce::Path& outline)
{
    computeWaveFramePoints(wavetable, morph, geometry, points);
    path.clear();
    path.startNewSubPath(points[0]);
    for (size_t n = 1; n < points.size(); ++n)
        path.lineTo(points[n]);

    // As Graphics::strokePath builds it for a context of this pixel scale.
    juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath(outline, path, {}, scale);
}
