#pragma once

#include "DrawnState.h"
#include "Panel.h"
#include "RouteParameters.h"
#include "SourceTile.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The modulation matrix: the eighteen sources as draggable tiles and the sixteen route slots,
// each a source list, a destination list and an amount bar, with a button that clears them all.
class ModPanel : public Panel
{
public:
    ModPanel(juce::Component& content, VelmoranProcessor& processor);
    ~ModPanel() override;

    // Colours each amount bar by its source's group and dims the slots without a source; a slot
    // whose source is unchanged since the last refresh is left alone.
    void refresh() override;

    // Sets every slot's source to "-" (undoable); destinations and amounts stay.
    void clearModulation();

    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    // In construction order; destroyed in reverse, so each attachment goes before its control.
    juce::OwnedArray<SourceTile> sourceTiles;
    juce::OwnedArray<juce::ComboBox> sourceBoxes;
    juce::OwnedArray<juce::ComboBox> destinationBoxes;
    juce::OwnedArray<ComboBoxAttachment> sourceAttachments;
    juce::OwnedArray<ComboBoxAttachment> destinationAttachments;
    juce::OwnedArray<juce::Slider> amountSliders;
    juce::OwnedArray<SliderAttachment> amountAttachments; // nullptr where a slot has no amount parameter
    juce::TextButton clearButton;

private:
    void layout(juce::Rectangle<int> contentArea) override;

    // The slots' parameters, looked up once for refresh, and the source it last coloured each slot for.
    const RouteParameters routes;
    std::array<DrawnState<int>, routeSlotCount> shownSources;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModPanel)
};
