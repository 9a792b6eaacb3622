/*
 * Constructs the filter panel by passing Panel its content, the processor, the title "FILTER" and
 * 3.
 */
#include "FilterPanel.h"

FilterPanel::FilterPanel(juce::Component& contentComponent, VelmoranProcessor& proc)
    : Panel(contentComponent, proc, "FILTER", 3)
{
}
