#pragma once

#include "DrawnState.h"
#include "LfoView.h"
#include "ModKnob.h"
#include "Panel.h"
#include "RawParameter.h"
#include "SourceTile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// One of the four LFOs at a time, chosen by tabs: shape, beat length, sync, retrigger, four
// knobs, a plot of the shape and the LFO's source tile.
class LfoPanel : public Panel
{
public:
    LfoPanel(juce::Component& content, VelmoranProcessor& processor);
    ~LfoPanel() override;

    // Shows LFO index (0-3): every control is bound anew to that LFO's parameters.
    void selectLfo(int index);

    void refresh() override;

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    juce::OwnedArray<juce::TextButton> tabButtons;
    int selectedLfo = 0;
    juce::ComboBox shapeBox;
    juce::ComboBox beatsBox;
    juce::ToggleButton syncButton;
    juce::ToggleButton retrigButton;
    // Declared after the controls they bind, so they are destroyed first.
    std::unique_ptr<ComboBoxAttachment> shapeAttachment;
    std::unique_ptr<ComboBoxAttachment> beatsAttachment;
    std::unique_ptr<ButtonAttachment> syncAttachment;
    std::unique_ptr<ButtonAttachment> retrigAttachment;
    ModKnob rateKnob;
    ModKnob smoothKnob;
    ModKnob hitsKnob;
    ModKnob stepsKnob;
    LfoView lfoView;
    SourceTile lfoTile;

private:
    void layout(juce::Rectangle<int> contentArea) override;

    // The shown LFO's sync and shape values, looked up in selectLfo so refresh builds no IDs.
    RawParameter syncValue, shapeValue;
    // What refresh last enabled and dimmed the controls for; forgotten by selectLfo.
    struct ShownSettings
    {
        bool sync = false;
        bool euclid = false;
        bool operator==(const ShownSettings& o) const { return sync == o.sync && euclid == o.euclid; }
    };
    DrawnState<ShownSettings> shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LfoPanel)
};
