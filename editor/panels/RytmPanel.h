#pragma once

#include "BarField.h"
#include "DiceButton.h"
#include "LaneView.h"
#include "ModKnob.h"
#include "Panel.h"
#include "SourceTile.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The three rhythm lanes, one row each, and the shared variation amount with its die.
class RytmPanel : public Panel
{
public:
    RytmPanel(juce::Component& content, VelmoranProcessor& processor);
    ~RytmPanel() override;

    // Repaints the lane views whose pattern, running step or switch changed.
    void refresh() override;
    void paintOverChildren(juce::Graphics&) override;

    // Draws a new variation amount (0.25-0.9) and a new rotation for every lane.
    void newMagic();

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    // Lanes 1-3 in order. Each attachment array follows its controls, so it is destroyed first.
    juce::OwnedArray<SourceTile> laneTiles;
    juce::OwnedArray<juce::ToggleButton> laneOnButtons;
    juce::OwnedArray<ButtonAttachment> laneOnAttachments;
    juce::OwnedArray<LaneView> laneViews;
    juce::OwnedArray<BarField> stepsFields;
    juce::OwnedArray<BarField> hitsFields;
    juce::OwnedArray<BarField> rotFields;
    juce::OwnedArray<BarField> decayFields;
    juce::OwnedArray<juce::ComboBox> rateBoxes;
    juce::OwnedArray<ComboBoxAttachment> rateAttachments;
    ModKnob magiKnob;
    DiceButton newMagicButton;

private:
    void layout(juce::Rectangle<int> contentArea) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RytmPanel)
};
