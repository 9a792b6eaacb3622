#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The about card: a dimmed layer over the whole content with the maker's card in its centre.
// Any press on it hides it.
class AboutOverlay : public juce::Component
{
public:
    AboutOverlay();
    ~AboutOverlay() override;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    juce::String title;    // the product name
    juce::String subtitle; // product line and version, in the language of the content's build

    static constexpr int cardWidth = 680;
    static constexpr int cardHeight = 520;
    static constexpr int storyMaxHeight = 322;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutOverlay)
};

// The story of the about card, laid out for the card's text column in the active language.
juce::TextLayout layoutAboutStory();
