/*
 * Declares an LFO panel whose only addition to Panel is its constructor; copying is disabled.
 */
#pragma once

#include "Panel.h"

class LfoPanel : public Panel
{
public:
    LfoPanel(juce::Component& content, VelmoranProcessor& processor);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LfoPanel)
};
