/*
 * Constructs the effects panel by passing Panel its content, the processor, the title "FX" and 7.
 */
#include "FxPanel.h"

FxPanel::FxPanel(juce::Component& contentComponent, VelmoranProcessor& proc)
    : Panel(contentComponent, proc, "FX", 7)
{
}
