/*
 * Draws a button as a die whose pips show the member face, either alone or inside a framed box
 * with a text to its right. roll only changes face and does not repaint, so the caller must
 * repaint.
 */
#include "DiceButton.h"

#include "Fonts.h"
#include "TextLookup.h"
#include "VelmoranLookAndFeel.h"

namespace
{
// Pip centres as fractions of the die's side.
void drawPips(juce::Graphics& g, juce::Rectangle<float> die, int face)
{
    const float side = die.getWidth();
    const float pip = 0.18f * side;
    const auto dot = [&](float fx, float fy) {
        g.fillEllipse(juce::Rectangle<float>(pip, pip).withCentre({ die.getX() + fx * side, die.getY() + fy * side }));
    };

    g.setColour(palette::background);
    // Pips add up by face: odd faces get the centre, 2 and up one diagonal, 4 and up the other, 6
    // the middle pair. So face 5 is the centre and four corners.
    if (face % 2 == 1)
        dot(0.5f, 0.5f);
    if (face >= 2)
    {
        dot(0.27f, 0.27f);
        dot(0.73f, 0.73f);
    }
    if (face >= 4)
    {
        dot(0.73f, 0.27f);
        dot(0.27f, 0.73f);
    }
    if (face == 6)
    {
        dot(0.27f, 0.5f);
        dot(0.73f, 0.5f);
    }
}
} // namespace

DiceButton::DiceButton(const juce::String& tooltip, const juce::String& buttonText)
    : juce::Button("dice"), text(buttonText)
{
    setTooltip(tooltip);
}

DiceButton::~DiceButton() = default;

void DiceButton::roll()
{
    // nextInt(6) yields 0 to 5, so face runs from 1 to 6.
    face = 1 + juce::Random::getSystemRandom().nextInt(6);
}

void DiceButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    // W and H leave a 1 px margin on every side and never go negative on a tiny button.
    const float W = (float) juce::jmax(getWidth() - 2, 0);
    const float H = (float) juce::jmax(getHeight() - 2, 0);
    juce::Rectangle<float> dieArea(1.0f, 1.0f, W, H);

    if (text.isNotEmpty())
    {
        const auto background = down ? palette::control.brighter(0.15f)
                                     : highlighted ? palette::control.brighter(0.06f) : palette::control;
        g.setColour(background);
        g.fillRoundedRectangle(dieArea, 4.0f);
        g.setColour(highlighted ? palette::orange : palette::border);
        g.drawRoundedRectangle(dieArea, 4.0f, 1.0f);

        g.setColour(palette::text);
        g.setFont(editorFont(12.5f, true));
        // The text sits to the right of a square of side H at the left, which is where the die
        // goes.
        g.drawText(::translate(text), juce::Rectangle<float>(H + 1.0f, 1.0f, juce::jmax(W - H, 0.0f), H),
                   juce::Justification::centred, true);

        // With text, the die shrinks into that left square. On a 120 by 24 button, W is 118 and H
        // is 22, the text spans 23 to 119, and the die area is 14 by 14 at (5, 5).
        dieArea = { 5.0f, 5.0f, juce::jmax(juce::jmin(W, H) - 8.0f, 0.0f), juce::jmax(H - 8.0f, 0.0f) };
    }

    g.setColour(down ? palette::orange.brighter(0.2f) : highlighted ? palette::orange : palette::darkOrange);
    // The die is the largest square centred in dieArea, with its corners rounded by 22% of its
    // side.
    const float side = juce::jmin(dieArea.getWidth(), dieArea.getHeight());
    const auto die = juce::Rectangle<float>(side, side).withCentre(dieArea.getCentre());
    g.fillRoundedRectangle(die, 0.22f * side);

    drawPips(g, die, face);
}
