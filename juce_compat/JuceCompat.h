// The JUCE functions the project uses whose form differs between the JUCE versions it builds
// with (7 and 8), each in both forms, chosen by JUCE's own version macros.
#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

// JUCE's step of its message loop, implemented in its messaging code but kept out of its
// public headers: in juce from JUCE 7, in juce::detail from JUCE 8.
#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}
#else
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}
#endif

namespace juceCompat
{
// Runs one message waiting in the message loop; with `returnIfNoPendingMessages`, returns false
// at once when none is waiting (modal loops are switched off in this project's builds).
inline bool dispatchNextMessage(bool returnIfNoPendingMessages)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::detail::dispatchNextMessageOnSystemQueue(returnIfNoPendingMessages);
#else
    return juce::dispatchNextMessageOnSystemQueue(returnIfNoPendingMessages);
#endif
}

// The default sans-serif typeface at `height`, bold or plain (JUCE 8 takes it as FontOptions).
inline juce::Font makeFont(float height, bool bold)
{
    const int style = bold ? juce::Font::bold : juce::Font::plain;
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font(juce::FontOptions(height, style));
#else
    return juce::Font(height, style);
#endif
}

// The width `text` takes on one line in `font` (JUCE 8 measures it with a glyph arrangement).
inline float stringWidth(const juce::Font& font, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth(font, text);
#else
    return font.getStringWidthFloat(text);
#endif
}
} // namespace juceCompat
