/*
 * Constructs the matrix panel by passing Panel its content, the processor, the title "MOD-MATRIS"
 * and 6.
 */
#include "ModPanel.h"

ModPanel::ModPanel(juce::Component& contentComponent, VelmoranProcessor& proc)
    : Panel(contentComponent, proc, "MOD-MATRIS", 6)
{
}
