/*
 * Constructs this panel by passing Panel its content, the processor, the title "FILTERRYTM" and 4.
 */
#include "RytmPanel.h"

RytmPanel::RytmPanel(juce::Component& contentComponent, VelmoranProcessor& proc)
    : Panel(contentComponent, proc, "FILTERRYTM", 4)
{
}
