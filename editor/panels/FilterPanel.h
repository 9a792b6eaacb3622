#pragma once

#include "FilterCurveView.h"
#include "ModKnob.h"
#include "Panel.h"

#include <memory>

// The filter: on switch, five type buttons that act as a radio set, six knobs and the
// response curve drawn between the buttons and the knobs.
class FilterPanel : public Panel
{
public:
    FilterPanel(juce::Component& content, VelmoranProcessor& processor);
    ~FilterPanel() override;

    void refresh() override;
    void paintOverChildren(juce::Graphics&) override;

    // What a click on type button i does: writes the type and lights its button.
    void selectType(int type);

    juce::ToggleButton onButton;
    juce::OwnedArray<juce::TextButton> typeButtons;
    ModKnob cutoffKnob;
    ModKnob resonanceKnob;
    ModKnob driveKnob;
    ModKnob keyTrackKnob;
    ModKnob envAmountKnob;
    ModKnob warmthKnob;
    juce::Rectangle<int> displayArea;
    FilterCurveView curveView;

private:
    void layout(juce::Rectangle<int> contentArea) override;

    const RawParameter typeParameter;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> onAttachment; // before onButton goes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilterPanel)
};
