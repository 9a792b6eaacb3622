#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <string_view>

// The contents of a stored plug-in state, read without touching a processor.
// Entries that are missing or not numbers are absent, so the current value stays.
struct StoredState
{
    std::optional<juce::String> name;
    std::optional<int> index;
    std::optional<double> uiScale; // finite
    std::map<juce::String, float> values; // ID of a parameter the instrument has -> plain value, finite, not yet clamped
};

namespace stateblock
{
// Blocks above this size are refused before any decoding (a full state is about 10 kB).
constexpr int maxBytes = 1 << 20;
// Element nesting and element count that a state may have; the real one has depth 2.
constexpr int maxDepth = 8;
constexpr int maxElements = 4096;
}

// Reads a block written by getStateInformation: "VC2!", the XML length L (little-endian),
// L bytes of XML, a zero byte. Returns nothing when the block is not a VELMORAN state:
// wrong size, magic, length or root, XML outside the plain element/attribute form that
// JUCE writes (no DTD, comments, CDATA, text or bad UTF-8), too deep or too large, or
// without a single readable "PARAM" entry of a parameter the instrument has.
// Runs in time linear in the block's size.
// Within a state, the first "PARAM" entry of an ID decides that ID (as JUCE's own
// value-tree state looks entries up); entries without an ID, with an ID the instrument
// lacks, with a value that is not a finite number, or of another type are skipped.
std::optional<StoredState> parseStateBlock(const void* data, int sizeInBytes);

// Strict, locale-independent number reading: the whole text (surrounding white space
// allowed) must be one finite decimal number.
std::optional<double> parseFiniteNumber(std::string_view text);
