#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A button drawn as a die, optionally with a Swedish text to its right.
class DiceButton : public juce::Button
{
public:
    DiceButton(const juce::String& tooltip, const juce::String& text);
    ~DiceButton() override;

    // Shows a new face from 1 to 6.
    void roll();

    int face = 5;
    juce::String text;

protected:
    void paintButton(juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DiceButton)
};
