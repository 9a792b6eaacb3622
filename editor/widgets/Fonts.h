#pragma once

#include <juce_graphics/juce_graphics.h>

// Every font of the editor: JUCE's default sans-serif typeface at a height in design units,
// bold or plain, optionally narrowed by a horizontal scale below 1.
juce::Font editorFont(float height, bool bold, float horizontalScale = 1.0f);
