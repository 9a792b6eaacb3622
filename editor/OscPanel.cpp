/*
 * Builds an oscillator panel: index 0 gets "OSC A" and 1, any other index gets "OSC B" and 2, and
 * the index is kept.
 */
#include "OscPanel.h"

OscPanel::OscPanel(juce::Component& contentComponent, VelmoranProcessor& proc, int index)
    : Panel(contentComponent, proc, index == 0 ? "OSC A" : "OSC B", index == 0 ? 1 : 2), oscIndex(index)
{
}
