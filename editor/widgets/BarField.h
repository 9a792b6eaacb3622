#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A horizontal bar slider bound to one parameter, with an optional caption at its left.
class BarField : public juce::Component
{
public:
    BarField();
    ~BarField() override;

    // Binds the field to a parameter (replacing any earlier binding) and sets its Swedish caption.
    void attach(juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                const juce::String& captionText);
    // The same with a UTF-8 literal, so that texts like "Nivå" keep their letters.
    void attach(juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, const char* captionText);

    void paint(juce::Graphics&) override;
    void resized() override;

    juce::Slider slider;
    juce::String caption;
    int captionWidth = 0; // reserved at the left for the caption; 0 draws none

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment; // destroyed before slider

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BarField)
};
