/*
 * Declares a panel whose only addition to Panel is its constructor; copying is disabled and leaks
 * are tracked.
 */
#pragma once

#include "Panel.h"

class RytmPanel : public Panel
{
public:
    RytmPanel(juce::Component& content, VelmoranProcessor& processor);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RytmPanel)
};
