/*
 * Declares the effects panel: seven public knobs, a delay-time box and that box's attachment. The
 * attachment is declared after the box, so it is destroyed before the box, and layout is the only
 * override.
 */
#pragma once

#include "ModKnob.h"
#include "Panel.h"

#include <memory>

// The effect chain and the output level.
class FxPanel : public Panel
{
public:
    FxPanel(juce::Component& content, VelmoranProcessor& processor);
    ~FxPanel() override;

    ModKnob distKnob;
    ModKnob chorusKnob;
    ModKnob echoKnob;
    ModKnob feedbackKnob;
    ModKnob roomKnob;
    ModKnob sizeKnob;
    ModKnob levelKnob;
    juce::ComboBox delayTimeBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> delayTimeAttachment; // before the box goes

private:
    void layout(juce::Rectangle<int> contentArea) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FxPanel)
};
