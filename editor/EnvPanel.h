/*
 * Declares an envelope panel that adds only a constructor to Panel; copying is disabled and leaks
 * are tracked.
 */
#pragma once

#include "Panel.h"

class EnvPanel : public Panel
{
public:
    EnvPanel(juce::Component& content, VelmoranProcessor& processor);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EnvPanel)
};
