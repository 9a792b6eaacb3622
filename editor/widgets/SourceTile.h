#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One modulation source; dragging it starts a drag-and-drop described as "src:" + index.
class SourceTile : public juce::Component, public juce::SettableTooltipClient
{
public:
    // sourceIndex: 0-17, the source's choice index minus 1.
    explicit SourceTile(int sourceIndex);
    ~SourceTile() override;

    void mouseDrag(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    int sourceIndex;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SourceTile)
};
