#pragma once

#include "VelmoranProcessor.h"

// Makes the processor hold its current sound under another name the way a host does it: by
// restoring its own state with that name, so the sound's kind follows from the name.
inline void restoreSoundNamed(VelmoranProcessor& processor, const juce::String& name)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
    xml->setAttribute("name", name);
    juce::MemoryBlock renamed;
    juce::AudioProcessor::copyXmlToBinary(*xml, renamed);
    processor.setStateInformation(renamed.getData(), static_cast<int>(renamed.getSize()));
}
