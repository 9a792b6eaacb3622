/*
 * Helpers for state save and restore tests: building and unwrapping the byte blocks that hold the
 * processor's state, and a snapshot of everything a restore may change, compared as a whole.
 */
#pragma once

#include "VelmoranProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <string>
#include <vector>

// A state block around an XML text, in the layout getStateInformation writes; the length
// field can be given to build damaged blocks.
inline juce::MemoryBlock blockFromText(const std::string& text, std::int64_t lengthField = -1)
{
    // A negative lengthField means the text's real size; any other value is written as given, cut
    // to 32 bits, to make a mismatched length.
    const auto length = (std::uint32_t) (lengthField < 0 ? (std::int64_t) text.size() : lengthField);
    juce::MemoryBlock block;
    // The header is four tag bytes followed by the length, least significant byte first.
    const unsigned char header[8] = { 'V', 'C', '2', '!', (unsigned char) length, (unsigned char) (length >> 8),
                                      (unsigned char) (length >> 16), (unsigned char) (length >> 24) };
    block.append(header, sizeof(header));
    block.append(text.data(), text.size());
    // A trailing zero byte follows the text and is not counted in the length.
    block.append("", 1);
    return block;
}

inline std::string textOfBlock(const juce::MemoryBlock& block)
{
    // Strips the 8-byte header and the trailing zero byte, so the block must hold at least 9
    // bytes.
    return std::string(static_cast<const char*>(block.getData()) + 8, block.getSize() - 9);
}

// Everything a restore may change, for before/after comparisons.
struct ProcessorStateSnapshot
{
    std::vector<float> values; // raw values, in parameter order
    juce::String name;
    int index = 0;
    float uiScale = 0.0f;
    int loadCount = 0;

    explicit ProcessorStateSnapshot(VelmoranProcessor& proc)
        : name(proc.currentPresetName()),
          index(proc.currentPresetIndex()),
          uiScale(proc.editorScale()),
          loadCount(proc.loadCount())
    {
        // Values are read by ID in getParameters order, so two snapshots line up index by index.
        for (auto* p : proc.getParameters())
            values.push_back(proc.parameterTree().getRawParameterValue(paramId(*p))->load());
    }

    static juce::String paramId(juce::AudioProcessorParameter& p)
    {
        // The reference dynamic_cast throws std::bad_cast for a parameter without an ID.
        return dynamic_cast<juce::AudioProcessorParameterWithID&>(p).paramID;
    }

    bool operator==(const ProcessorStateSnapshot& o) const
    {
        return values == o.values && name == o.name && index == o.index && uiScale == o.uiScale
               && loadCount == o.loadCount;
    }
};
