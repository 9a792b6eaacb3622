/*
 * Declares a filter panel whose only addition to Panel is its constructor; copying is disabled.
 */
#pragma once

#include "Panel.h"

class FilterPanel : public Panel
{
public:
    FilterPanel(juce::Component& content, VelmoranProcessor& processor);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilterPanel)
};
