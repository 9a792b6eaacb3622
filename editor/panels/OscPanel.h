#pragma once

#include "DrawnState.h"
#include "ModKnob.h"
#include "Panel.h"
#include "WaveView.h"

#include <memory>

// Oscillator A or B: on switch, wavetable and warp lists, the wave view and the knobs. The
// panel of B also carries the sub and noise levels.
class OscPanel : public Panel
{
public:
    // The knobs in the order of the knobs array.
    enum KnobIndex
    {
        position,
        warpAmount,
        level,
        octave,
        semitones,
        fine,
        unison,
        detune,
        blend,
        width,
        sub,
        noise,
        knobCount
    };
    static constexpr int oscillatorKnobCount = sub; // the knobs that belong to the oscillator itself

    OscPanel(juce::Component& content, VelmoranProcessor& processor, int oscIndex);
    ~OscPanel() override;

    void refresh() override;

    ModKnob& knob(int index) { return *knobs[index]; }

    const int oscIndex;
    juce::ToggleButton onButton;
    juce::ComboBox tableBox;
    juce::ComboBox warpBox;
    WaveView waveView;
    juce::OwnedArray<ModKnob> knobs;

private:
    void layout(juce::Rectangle<int> contentArea) override;

    DrawnState<bool> shownOn; // the switch state the knobs' alpha was last set for

    // Destroyed before the controls they bind.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> onAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> tableAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> warpAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OscPanel)
};
