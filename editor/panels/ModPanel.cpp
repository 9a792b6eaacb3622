/*
 * Builds the modulation matrix panel. It has a tile for each mod source and, for each route slot,
 * a source list, a destination list and an amount bar, each bound to that slot's parameters by an
 * attachment. The clear button clears routes through clearRoutes and then repaints the whole
 * content component. refresh recolours and dims only the slots whose source has changed since the
 * last time. layout puts the tiles in two rows of nine and the slots in two columns indexed by j %
 * 8.
 */
#include "ModPanel.h"

#include "ChoiceLists.h"
#include "Choices.h"
#include "ParameterIds.h"
#include "RouteDrop.h"
#include "SoundVariation.h"
#include "TextLookup.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

ModPanel::ModPanel(juce::Component& contentComponent, VelmoranProcessor& proc)
    : Panel(contentComponent, proc, "MOD-MATRIS", routeSection, 34), clearButton("Rensa"), routes(proc.parameterTree())
{
    // Clears the subtitle inherited from Panel.
    subtitle = {};
    auto& parameters = processor.parameterTree();

    for (int i = 0; i < modSource::count; ++i)
        addAndMakeVisible(sourceTiles.add(new SourceTile(i)));

    for (int slot = 0; slot < routeSlotCount; ++slot)
    {
        auto* sourceBox = sourceBoxes.add(new juce::ComboBox());
        // Item IDs start at 1 because ComboBox reserves 0 for no selection.
        sourceBox->addItemList(modSourceNames(), 1);
        addAndMakeVisible(sourceBox);
        sourceAttachments.add(new ComboBoxAttachment(parameters, routeParamId(slot, RouteParam::source), *sourceBox));

        auto* destinationBox = destinationBoxes.add(new juce::ComboBox());
        destinationBox->addItemList(modDestinationNames(), 1);
        addAndMakeVisible(destinationBox);
        destinationAttachments.add(
            new ComboBoxAttachment(parameters, routeParamId(slot, RouteParam::destination), *destinationBox));

        auto* amount = amountSliders.add(new juce::Slider(juce::Slider::LinearBar, juce::Slider::NoTextBox));
        amount->setColour(juce::Slider::backgroundColourId, palette::control);
        amount->setColour(juce::Slider::textBoxOutlineColourId, palette::border);
        amount->setColour(juce::Slider::textBoxTextColourId, palette::text);
        addAndMakeVisible(amount);
        const juce::String amountId = routeParamId(slot, RouteParam::amount);
        // A slot with no amount parameter gets a null entry, so amountAttachments stays indexed
        // like amountSliders; that slider then stays unbound.
        amountAttachments.add(parameters.getParameter(amountId) != nullptr
                                  ? new SliderAttachment(parameters, amountId, *amount)
                                  : nullptr);
        // Alt-double-click returns the bar to 0.
        amount->setDoubleClickReturnValue(true, 0.0, juce::ModifierKeys::altModifier);
    }

    addAndMakeVisible(clearButton);
    clearButton.setTooltip(::translate("Tar bort all modulation"));
    clearButton.onClick = [this] { clearModulation(); };
}

ModPanel::~ModPanel() = default;

void ModPanel::clearModulation()
{
    clearRoutes(processor);
    // Repaints the whole content component, not only this panel.
    content->repaint();
}

void ModPanel::refresh()
{
    for (int j = 0; j < routeSlotCount; ++j)
    {
        const int source = routes.source(j);
        // Skips a slot whose source is the same one it was last coloured for.
        if (!shownSources[(size_t) j].update(source))
            continue;
        // The track takes the colour of the source's group at alpha 140 out of 255.
        amountSliders[j]->setColour(juce::Slider::trackColourId, sourceGroupColour(source).withAlpha((juce::uint8) 140));
        // A slot whose source is 0 has its destination list and bar dimmed to 0.45.
        const float alpha = source == 0 ? 0.45f : 1.0f;
        destinationBoxes[j]->setAlpha(alpha);
        amountSliders[j]->setAlpha(alpha);
    }
}

void ModPanel::layout(juce::Rectangle<int> area)
{
    // Right-aligned in panel coordinates, starting 96 px from the panel's right edge.
    clearButton.setBounds(getWidth() - 96, 7, 56, 22);

    const int a = area.getWidth();
    // Nine tiles per row with 4 px after each; the 32 px covers the eight gaps between them, e.g.
    // 500 px gives 52 px tiles.
    const int tileWidth = juce::jmax(0, (a - 32) / 9);

    for (int row = 0; row < 2; ++row)
    {
        auto tiles = area.removeFromTop(18);
        for (int i = 0; i < 9; ++i)
        {
            // Tiles are placed row by row, so row 1 holds tiles 9 to 17; this needs at least 18
            // tiles.
            sourceTiles[row * 9 + i]->setBounds(tiles.removeFromLeft(tileWidth));
            tiles.removeFromLeft(4);
        }
        area.removeFromTop(3);
    }
    area.removeFromTop(1);
    const int y = area.getY();

    // The width is split into two columns with 12 px margins. Each column has an empty lead e, a
    // source list s, a destination list d and the rest m for the bar, e.g. 500 px gives k 244, e
    // 18, s 90, d 100 and m 36.
    const int k = juce::jmax(0, (a - 12) / 2);
    const int e = juce::jmin(18, k);
    const int s = juce::jmin(90, k - e);
    const int d = juce::jmin(100, k - e - s);
    const int m = k - e - s - d;

    for (int j = 0; j < routeSlotCount; ++j)
    {
        // Slots 0 to 7 start at x 12 and all later slots at 12 + k + 12; rows are 19 px apart.
        const int X = j / 8 == 0 ? 12 : 12 + k + 12;
        const int Y = y + 19 * (j % 8);
        // Insets of 1 to 2 px separate neighbouring controls, and jmax stops widths going negative
        // when the panel is narrow.
        sourceBoxes[j]->setBounds(X + e + 1, Y, juce::jmax(0, s - 2), 18);
        destinationBoxes[j]->setBounds(X + e + s + 1, Y, juce::jmax(0, d - 2), 18);
        amountSliders[j]->setBounds(X + e + s + d + 2, Y + 1, juce::jmax(0, m - 4), 16);
    }
}
