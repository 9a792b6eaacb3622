/*
 * Constructs the LFO panel by passing Panel its content, the processor, the title "LFO" and 5.
 */
#include "LfoPanel.h"

LfoPanel::LfoPanel(juce::Component& contentComponent, VelmoranProcessor& proc)
    : Panel(contentComponent, proc, "LFO", 5)
{
}
