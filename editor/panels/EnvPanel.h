#pragma once

#include "BarField.h"
#include "EnvView.h"
#include "ModKnob.h"
#include "Panel.h"

#include <memory>

// The three envelopes, one at a time: selector buttons choose which envelope the four shared
// knobs and the view show. Also holds the mono switch and the glide.
class EnvPanel : public Panel
{
public:
    EnvPanel(juce::Component& content, VelmoranProcessor& processor);
    ~EnvPanel() override;

    // Binds the knobs and the view to envelope 0-2.
    void selectEnvelope(int index);

    void refresh() override;

    juce::OwnedArray<juce::TextButton> selectorButtons;
    int selectedEnvelope = 0;
    ModKnob attackKnob;
    ModKnob decayKnob;
    ModKnob sustainKnob;
    ModKnob releaseKnob;
    BarField glideField;
    EnvView envView;
    juce::ToggleButton monoButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> monoAttachment; // before monoButton goes

private:
    void layout(juce::Rectangle<int> contentArea) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EnvPanel)
};
