#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>
#include <memory>

// A rotary control bound to one parameter, with its label and value text underneath.
class Knob : public juce::Component
{
public:
    Knob();
    ~Knob() override;

    // Binds the knob to a parameter (replacing any earlier binding) and sets its Swedish label.
    void attach(juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                const juce::String& labelText);
    // The same with a UTF-8 literal, so that texts like "Nivå" keep their letters.
    void attach(juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, const char* labelText);

    void paint(juce::Graphics&) override;
    void resized() override;

    juce::Slider slider;
    juce::String label;

    // Height of the label and value lines under the rotary.
    static constexpr int textStripHeight = 26;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment; // destroyed before slider
    // The value text of the last paint, built again only when the value changes.
    juce::String valueText;
    double valueTextFor = std::numeric_limits<double>::quiet_NaN();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Knob)
};
