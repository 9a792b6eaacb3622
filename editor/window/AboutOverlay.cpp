/*
 * Paints the about card and builds its story text. paint centres a card of cardWidth by cardHeight
 * in whatever size the overlay has and dims everything around it. It then draws, top to bottom,
 * the striped band, the heading lines, the story clipped to at most storyMaxHeight, and a footer
 * built from title and subtitle. Any mouse press on the overlay hides it again.
 */
#include "AboutOverlay.h"

#include "AboutStory.h"
#include "Fonts.h"
#include "TextLookup.h"
#include "VelmoranLookAndFeel.h"

namespace
{
// Left inset of the text column inside the card; with the 592-unit column it leaves 680 - 44 - 592
// = 44 units on the right as well, so the column sits centred.
constexpr int columnOffset = 44;
constexpr int columnWidth = 592;
constexpr float storyFontHeight = 14.5f;

// Fills a 10-unit band at the card's top with orange parallelograms, each 10 units wide and
// leaning right, one every 20 units. The clip is one unit in from each side so the stripes stay
// inside the rounded border. Starting 20 units left of the edge lets the first stripe enter the
// clip already cut by it.
void drawStripes(juce::Graphics& g, int x0, int y0)
{
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(x0 + 1, y0, AboutOverlay::cardWidth - 2, 10);
    g.setColour(palette::orange);
    for (int s = x0 + 1 - 20; s < x0 + AboutOverlay::cardWidth - 1; s += 20)
    {
        juce::Path stripe;
        stripe.startNewSubPath((float) s, (float) (y0 + 10));
        stripe.lineTo((float) (s + 10), (float) y0);
        stripe.lineTo((float) (s + 20), (float) y0);
        stripe.lineTo((float) (s + 10), (float) (y0 + 10));
        stripe.closeSubPath();
        g.fillPath(stripe);
    }
}
} // namespace

juce::TextLayout layoutAboutStory()
{
    juce::AttributedString story;
    story.setJustification(juce::Justification::topLeft);
    story.setWordWrap(juce::AttributedString::byWord);
    story.setLineSpacing(5.0f);
    story.setReadingDirection(juce::AttributedString::natural);

    const auto plain = editorFont(storyFontHeight, false);
    const auto accent = editorFont(storyFontHeight, true);
    // The runs alternate between the plain font in text colour and the accent font in orange, and
    // each run goes through translate, so the whole story follows the active language.
    story.append(::translate(aboutStory::openingSv), plain, palette::text);
    story.append(::translate(aboutStory::clubName), accent, palette::orange);
    story.append(::translate(aboutStory::floorSv), plain, palette::text);
    story.append(::translate("KORPASK, VELMORAN och MOLDRA"), accent, palette::orange);
    story.append(::translate(" är byggda i Glimtverket för att låta som det golvet."), plain, palette::text);

    juce::TextLayout layout;
    // The huge height lets the layout grow with the text; paint limits and clips the drawn height
    // afterwards.
    layout.createLayout(story, (float) columnWidth, 10000000.0f);
    return layout;
}

AboutOverlay::AboutOverlay() = default;
AboutOverlay::~AboutOverlay() = default;

void AboutOverlay::mouseDown(const juce::MouseEvent&)
{
    setVisible(false);
}

void AboutOverlay::paint(juce::Graphics& g)
{
    // Integer centring: on an overlay smaller than the card, x0 and y0 go negative and the card
    // overflows both sides equally.
    const int x0 = (getWidth() - cardWidth) / 2;
    const int y0 = (getHeight() - cardHeight) / 2;
    const int x = x0 + columnOffset;

    g.fillAll(palette::background.withAlpha(0.9f));

    g.setColour(palette::panel);
    g.fillRoundedRectangle((float) x0, (float) y0, (float) cardWidth, (float) cardHeight, 8.0f);
    g.setColour(palette::orange);
    g.drawRoundedRectangle((float) x0 + 0.5f, (float) y0 + 0.5f, (float) cardWidth - 1.0f, (float) cardHeight - 1.0f,
                           8.0f, 1.2f);
    drawStripes(g, x0, y0);

    g.setColour(palette::orange);
    g.setFont(editorFont(46.0f, true, 0.8f));
    g.drawText("GLIMTVERKET", x, y0 + 38, columnWidth, 48, juce::Justification::centredLeft, true);

    g.setColour(palette::dimText);
    g.setFont(editorFont(10.5f, false));
    g.drawText(::translate("ZEMBLATT AUDIO"), x, y0 + 86, columnWidth, 16, juce::Justification::centredLeft, true);

    g.setColour(palette::text);
    g.setFont(editorFont(24.0f, true));
    g.drawText(::translate("Byggt i ett båtvarv."), x, y0 + 128, columnWidth, 30, juce::Justification::centredLeft, true);

    const auto story = layoutAboutStory();
    // Four units of slack below the laid-out text, capped at storyMaxHeight; the clip below cuts
    // off any lines past that height.
    const int storyHeight = juce::jmin((int) story.getHeight() + 4, storyMaxHeight);
    const juce::Rectangle<int> storyArea(x, y0 + 170, columnWidth, storyHeight);
    {
        // The saved state confines the clip to the story area, so the footer drawn afterwards is
        // not clipped by it.
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(storyArea);
        story.draw(g, storyArea.toFloat());
    }

    g.setColour(palette::dimText);
    g.setFont(editorFont(10.5f, false));
    const juce::Rectangle<int> footer(x, y0 + 480, columnWidth, 18);
    // Both footer texts share one rectangle: the title line is justified left and the closing hint
    // right.
    g.drawText(title + ::translate("  ·  ") + subtitle, footer, juce::Justification::centredLeft, true);
    g.drawText(::translate("Klicka för att stänga"), footer, juce::Justification::centredRight, true);
}
