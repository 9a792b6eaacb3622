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

// An open hand, white with a black outline, its hot spot in the palm. Drawn here because JUCE's
// own dragging hand on X11 is decoded from a GIF by a loader that reads outside its buffer.
juce::MouseCursor openHandCursor()
{
    // '#' black, 'o' white, ' ' transparent.
    static constexpr const char* rows[] = {
        "       ##       ",
        "   ## #oo###    ",
        "  #oo##oo#oo##  ",
        "  #oo##oo#oo#o# ",
        "   #oo#oo#oo##o#",
        "   #oo#oo#oo#oo#",
        " ##o#ooooooo#oo#",
        "#oo##oooooooooo#",
        "#ooooooooooooo# ",
        " #oooooooooooo# ",
        "  #ooooooooooo# ",
        "  #oooooooooo#  ",
        "   #ooooooooo#  ",
        "    #ooooooo#   ",
        "     #oooooo#   ",
        "     ########   ",
    };
    constexpr int size = 16;
    juce::Image image(juce::Image::ARGB, size, size, true);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (const char c = rows[y][x]; c != ' ')
                image.setPixelAt(x, y, c == '#' ? juce::Colours::black : juce::Colours::white);
    return juce::MouseCursor(image, 8, 8);
}
} // namespace

SourceTile::SourceTile(int index) : sourceIndex(index)
{
    setMouseCursor(openHandCursor());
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
