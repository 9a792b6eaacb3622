#include "Fonts.h"

#include "JuceCompat.h"

// Builds the font through juceCompat::makeFont and narrows it only when the scale differs from 1.
juce::Font editorFont(float height, bool bold, float horizontalScale)
{
    auto font = juceCompat::makeFont(height, bold);
    if (horizontalScale != 1.0f)
        font = font.withHorizontalScale(horizontalScale);
    return font;
}
