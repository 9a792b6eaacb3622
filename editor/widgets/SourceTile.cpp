#include "SourceTile.h"

#include "ChoiceLists.h"
#include "Fonts.h"
#include "TextLookup.h"
#include "VelmoranLookAndFeel.h"

namespace
{
// The caption of a source by its choice index, as the route slots' source choices name it.
juce::String sourceName(int sourceChoice)
{
    const auto& names = modSourceNames();
    return juce::isPositiveAndBelow(sourceChoice, names.size()) ? names[sourceChoice] : juce::String();
}
} // namespace

SourceTile::SourceTile(int index) : sourceIndex(index)
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    setTooltip(juce::String::fromUTF8("Dra till en ratt för att modulera den"));
}

SourceTile::~SourceTile() = default;

void SourceTile::mouseDrag(const juce::MouseEvent&)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr || container->isDragAndDropActive())
        return;

    juce::Image snapshot(juce::Image::ARGB, juce::jmax(getWidth(), 1), juce::jmax(getHeight(), 1), true);
    {
        juce::Graphics g(snapshot);
        paint(g);
    }
    container->startDragging("src:" + juce::String(sourceIndex), this, juce::ScaledImage(snapshot, 1.0), false);
}

void SourceTile::paint(juce::Graphics& g)
{
    const auto colour = sourceGroupColour(sourceIndex + 1);
    const float W = (float) juce::jmax(getWidth() - 1, 0);
    const float H = (float) juce::jmax(getHeight() - 1, 0);
    const juce::Rectangle<float> area(0.5f, 0.5f, W, H);

    g.setColour(colour.withAlpha(isMouseOver() ? 0.35f : 0.18f));
    g.fillRoundedRectangle(area, 3.0f);
    g.setColour(colour);
    g.drawRoundedRectangle(area, 3.0f, 1.0f);
    g.fillEllipse(5.5f, H / 2.0f + 0.5f - 2.5f, 5.0f, 5.0f);

    g.setColour(palette::text);
    g.setFont(editorFont(10.5f, true));
    g.drawText(::translate(sourceName(sourceIndex + 1)), area.withTrimmedLeft(13.0f).withTrimmedRight(2.0f),
               juce::Justification::centredLeft, true);
}
