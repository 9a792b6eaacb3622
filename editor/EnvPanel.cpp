/*
 * Constructs the envelope panel by passing Panel its content, the processor, the title "ENV" and
 * -1.
 */
#include "EnvPanel.h"

EnvPanel::EnvPanel(juce::Component& contentComponent, VelmoranProcessor& proc)
    : Panel(contentComponent, proc, "ENV", -1)
{
}
