/*
 * Paints the language switch as an outlined box split into two halves, "SV" on the left and "EN"
 * on the right. The current language is drawn in activeColour and the other in inactiveColour, and
 * clicks go to the onClick its owner sets.
 */
#include "LanguageButton.h"

#include "Fonts.h"
#include "TextLookup.h"
#include "VelmoranLookAndFeel.h"

namespace sprak
{
Knapp::Knapp()
    : juce::Button("SV | EN"),
      activeColour(palette::orange),
      inactiveColour(palette::dimText),
      outlineColour(palette::border)
{
    setTooltip("Svenska / English");
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void Knapp::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const int W = juce::jmax(getWidth() - 1, 0);
    const int H = juce::jmax(getHeight() - 1, 0);
    const int half = W / 2;

    g.setColour(highlighted ? activeColour.withAlpha((juce::uint8) 178) : outlineColour);
    g.drawRoundedRectangle({ 0.5f, 0.5f, (float) W, (float) H }, 3.0f, 1.0f);

    // The text height follows the box: 72% of H, but no more than 11.
    g.setFont(editorFont(juce::jmin(0.72f * (float) H, 11.0f), true));
    // Until languageResolved is true, SV is shown as active whatever englishSelected would return.
    const bool english = languageResolved && englishSelected();

    g.setColour(english ? inactiveColour : activeColour);
    g.drawText("SV", juce::Rectangle<float>(0.5f, 0.5f, (float) half, (float) H), juce::Justification::centred, false);
    g.setColour(english ? activeColour : inactiveColour);
    g.drawText("EN", juce::Rectangle<float>((float) half + 0.5f, 0.5f, (float) (W - half), (float) H),
               juce::Justification::centred, false);
}
} // namespace sprak
