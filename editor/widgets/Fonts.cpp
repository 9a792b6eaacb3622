#include "Fonts.h"

juce::Font editorFont(float height, bool bold, float horizontalScale)
{
    juce::Font font(height, bold ? juce::Font::bold : juce::Font::plain);
    if (horizontalScale != 1.0f)
        font = font.withHorizontalScale(horizontalScale);
    return font;
}
