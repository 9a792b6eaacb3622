#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sprak
{
// The language switch: "SV" and "EN" side by side, the active language in activeColour.
// Its owner sets onClick.
class Knapp : public juce::Button
{
public:
    Knapp();

    juce::Colour activeColour;
    juce::Colour inactiveColour;
    juce::Colour outlineColour;

protected:
    void paintButton(juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Knapp)
};
} // namespace sprak
