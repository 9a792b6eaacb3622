/*
 * Renders single letters with each editorFont variant and checks that every letter draws ink and
 * no two letters look alike. It also checks that editorFont applies its height, bold style and
 * horizontal scale, and that scale and bold change measured string widths.
 */
#include "EditorTestSupport.h"
#include "Fonts.h"
#include "JuceCompat.h"

#include <gtest/gtest.h>

namespace
{
// White text in a 60×40 label, so counting pixels that are not black afterwards measures how much
// was drawn.
juce::Image renderLabel(const juce::String& text, const juce::Font& font)
{
    juce::Label label({}, text);
    label.setFont(font);
    label.setColour(juce::Label::textColourId, juce::Colours::white);
    label.setBounds(0, 0, 60, 40);
    return renderComponent(label);
}
} // namespace

// The Swedish letters must come out as their own glyphs with the fonts a plain Debian has.
TEST(Fonts, SwedishLettersRenderAsTheirOwnGlyphs)
{
    for (const auto& font : { editorFont(24.0f, false), editorFont(24.0f, true), editorFont(24.0f, true, 0.8f) })
    {
        // Base letters sit beside their accented forms, so a fallback that draws the base letter,
        // or the same placeholder for several letters, makes some pair equal.
        const char* letters[] = { "a", "o", "A", "å", "ä", "ö", "Å", "Ä", "Ö" };
        juce::Array<juce::Image> images;
        for (const auto* letter : letters)
        {
            images.add(renderLabel(juce::String::fromUTF8(letter), font));
            EXPECT_GT(pixelsNotOf(images.getLast(), juce::Colours::black), 20) << letter << " drew nothing";
        }
        // Each pair is compared once, 36 pairs for nine letters.
        for (int i = 0; i < images.size(); ++i)
            for (int j = i + 1; j < images.size(); ++j)
                EXPECT_FALSE(sameImage(images[i], images[j])) << letters[i] << " looks like " << letters[j];
    }
}

TEST(Fonts, HeightStyleAndScaleAreApplied)
{
    const auto plain = editorFont(14.5f, false);
    const auto bold = editorFont(14.5f, true);
    const auto narrow = editorFont(46.0f, true, 0.8f);
    EXPECT_FLOAT_EQ(plain.getHeight(), 14.5f);
    EXPECT_FALSE(plain.isBold());
    EXPECT_TRUE(bold.isBold());
    EXPECT_FLOAT_EQ(narrow.getHorizontalScale(), 0.8f);
    // At the same height, a 0.8 horizontal scale must measure narrower than the unscaled bold
    // font.
    EXPECT_LT(juceCompat::stringWidth(narrow, "GLIMTVERKET"),
              juceCompat::stringWidth(editorFont(46.0f, true), "GLIMTVERKET"));
    const auto niva = juce::String::fromUTF8("Nivå");
    EXPECT_GT(juceCompat::stringWidth(bold, niva), juceCompat::stringWidth(plain, niva));
}
