#pragma once

#include "DiceButton.h"
#include "Knob.h"
#include "SoundVariation.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VelmoranProcessor;

// Draws a section panel's rounded frame with its title and, beside it, its subtitle.
void drawPanelFrame(juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title,
                    const juce::String& subtitle);

// The common base of the editor's section panels: frame, title and section die.
class Panel : public juce::Component
{
public:
    // content: the component that holds the panels, repainted when the section die rolls.
    // section: the SoundSection the die re-rolls; a panel of noSection has no die.
    // contentTop: where the content area starts below the header row.
    Panel(juce::Component& content, VelmoranProcessor& processor, const juce::String& title, SoundSection section,
          int contentTop = 36);
    ~Panel() override;

    void paint(juce::Graphics&) override;

    // Places the section die at the header's right end and lays the content area out.
    void resized() final;

    // Brings the panel's views in line with the processor; called by the content's timer.
    virtual void refresh();

    juce::Component* content;
    VelmoranProcessor& processor;
    juce::String title;
    juce::String subtitle;
    const SoundSection section;
    DiceButton sectionDie;

protected:
    // Lays out the header row's own controls and the content area: the panel's width less a
    // 12 px margin each side, from contentTop to the bottom.
    virtual void layout(juce::Rectangle<int> contentArea) = 0;

    // One knob of a panel: the parameter it moves, its label and the colour of its arc.
    struct KnobBinding
    {
        KnobBinding(Knob& k, const char* id, const char* utf8Label, juce::Colour c)
            : KnobBinding(k, id, juce::String::fromUTF8(utf8Label), c) {}
        KnobBinding(Knob& k, const char* id, juce::String text, juce::Colour c)
            : knob(k), parameterId(id), label(std::move(text)), colour(c) {}

        Knob& knob;
        const char* parameterId;
        juce::String label;
        juce::Colour colour;
    };
    // Shows each knob on the panel, in order, bound to its parameter.
    void addKnobs(std::initializer_list<KnobBinding> bindings);

private:
    const int contentTop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Panel)
};
