#include "WaveView.h"

#include "ChoiceLists.h"
#include "Fonts.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

#include <cmath>

namespace
{
constexpr int ghostCount = 10;
constexpr juce::uint8 ghostAlpha = 46;
constexpr float repaintDistance = 0.002f;
} // namespace

WaveView::WaveView(VelmoranProcessor& proc, int index)
    : processor(proc),
      oscIndex(index),
      table(proc.parameters, oscParamId(index, "Table")),
      position(proc.parameters, oscParamId(index, "Pos")),
      on(proc.parameters, oscParamId(index, "On"))
{
}

bool WaveView::repaintIfChanged()
{
    const int tableNow = waveViewTableIndex(table.get(), (int) processor.wavetables->size());
    const float positionNow = position.get();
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

    const int tableIndex = waveViewTableIndex(table.get(), (int) processor.wavetables->size());
    const float pos = position.get();
    const bool isOn = on.get() > 0.5f;
    lastTable = tableIndex;
    lastPosition = pos;

    const auto geometry = WaveStackGeometry::forView(w, h);

    if (tableIndex >= 0)
    {
        const Wavetable& wavetable = (*processor.wavetables)[(size_t) tableIndex];
        const auto ghostColour = palette::dimText.withAlpha(ghostAlpha);
        for (int n = ghostCount - 1; n >= 0; --n)
            drawFrame(g, wavetable, (float) n / (float) (ghostCount - 1), geometry, ghostColour, 1.0f);

        const auto oscColour = oscIndex == 0 ? palette::orange : palette::cyan;
        drawFrame(g, wavetable, pos, geometry, isOn ? oscColour : palette::dimText, 2.0f);
    }

    g.setColour(palette::dimText);
    g.setFont(editorFont(10.0f, false));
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

void WaveView::drawFrame(juce::Graphics& g, const Wavetable& wavetable, float morph,
                         const WaveStackGeometry& geometry, juce::Colour colour, float thickness)
{
    computeWaveFramePoints(wavetable, morph, geometry, points);
    path.clear();
    path.startNewSubPath(points[0]);
    for (size_t n = 1; n < points.size(); ++n)
        path.lineTo(points[n]);

    g.setColour(colour);
    strokeReusing(g, path, juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  stroke);
}
