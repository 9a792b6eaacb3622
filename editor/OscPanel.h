/*
 * Declares an oscillator panel: a Panel plus a constant oscIndex fixed at construction; not
 * copyable.
 */
#pragma once

#include "Panel.h"

// Oscillator A or B.
class OscPanel : public Panel
{
public:
    OscPanel(juce::Component& content, VelmoranProcessor& processor, int oscIndex);

    const int oscIndex;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OscPanel)
};
