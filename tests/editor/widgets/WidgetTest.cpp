/*
 * Tests the smaller editor widgets by rendering them and by driving them directly or with real
 * mouse input. Covered are the dice button's pips, layout and rolls, source tile colours, its
 * cursor and a drag onto a mod knob, the language button, and the about overlay. Pixel checks
 * compare colours within a tolerance through near or pixelsNear. The drag tests put a host on the
 * desktop and feed events through its peer. DragHost provides a drag-and-drop container, while a
 * plain component shows what happens without one.
 */
#include "AboutOverlay.h"
#include "AboutStory.h"
#include "DiceButton.h"
#include "EditorTestSupport.h"
#include "LanguageButton.h"
#include "ModKnob.h"
#include "SoundVariation.h"
#include "SourceTile.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Where a pip may sit, as fractions of the die's side, and which faces show it.
struct PipSpot
{
    float x, y;
    std::array<bool, 6> shownOnFace;
};

// The rows are the centre, the two diagonal corners, the other two corners and the two middle
// sides. shownOnFace[n - 1] belongs to face n. For example, face 1 shows only the centre, and face
// 6 shows the four corners and both sides but not the centre.
const PipSpot pipSpots[] = {
    { 0.5f, 0.5f, { true, false, true, false, true, false } },
    { 0.27f, 0.27f, { false, true, true, true, true, true } },
    { 0.73f, 0.73f, { false, true, true, true, true, true } },
    { 0.73f, 0.27f, { false, false, false, true, true, true } },
    { 0.27f, 0.73f, { false, false, false, true, true, true } },
    { 0.27f, 0.5f, { false, false, false, false, false, true } },
    { 0.73f, 0.5f, { false, false, false, false, false, true } },
};

// Compares only red, green and blue, each within tolerance; alpha is ignored.
bool near(juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
        && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// A drag-and-drop container that counts the drags it starts, on the desktop so that real
// mouse input can be fed to it.
struct DragHost : juce::Component, juce::DragAndDropContainer
{
    // Counts every drag the container starts and keeps the last description, so a test can check
    // both the number of gestures and the source.
    void dragOperationStarted(const juce::DragAndDropTarget::SourceDetails& details) override
    {
        ++started;
        lastDescription = details.description.toString();
    }
    int started = 0;
    juce::String lastDescription;
};

// A source tile and a mod knob side by side in a window on the desktop, dragged from one to the
// other with real mouse input.
struct TileBesideKnob
{
    // The children are added and sized before the host goes on the desktop. mouse is only created
    // when a peer exists, so the tests assert that it is non-null before dragging.
    TileBesideKnob(juce::Component& h, SourceTile& tile, ModKnob& knob) : host(h)
    {
        host.addAndMakeVisible(tile);
        host.addAndMakeVisible(knob);
        tile.setBounds(10, 10, 80, 22);
        knob.setBounds(150, 10, 60, 80);
        host.setBounds(100, 100, 300, 120);
        host.addToDesktop(0);
        host.setVisible(true);
        if (auto* peer = host.getPeer())
            mouse = std::make_unique<MouseFeed>(*peer);
    }
    ~TileBesideKnob() { host.removeFromDesktop(); }

    // Presses on the tile and moves onto the knob in steps; `afterStep` sees each step's x.
    void dragToKnob(const std::function<void(float)>& afterStep = {})
    {
        // A move without the button comes first, so that the press lands on the tile at (30, 20).
        mouse->send({ 30.0f, 20.0f }, false);
        mouse->send({ 30.0f, 20.0f }, true);
        // Eight steps along y 40, at x = 40, 60, ..., 180, in host coordinates. y 40 is below the
        // tile (y 10 to 32), and only x 160 and 180 fall over the knob (x 150 to 210).
        for (float x = 40.0f; x <= 180.0f; x += 20.0f)
        {
            mouse->send({ x, 40.0f }, true);
            if (afterStep)
                afterStep(x);
        }
    }

    // Releases at the last step's point, which is over the knob.
    void release() { mouse->send({ 180.0f, 40.0f }, false); }

    juce::Component& host;
    std::unique_ptr<MouseFeed> mouse;
};
} // namespace

TEST(DiceButton, ShowsTheUsualPipsForEveryFace)
{
    DiceButton die("Slumpa", {});
    EXPECT_EQ(die.getName(), "dice");
    EXPECT_EQ(die.getButtonText(), "dice");
    EXPECT_EQ(die.face, 5);
    EXPECT_EQ(die.getTooltip(), "Slumpa");
    die.setBounds(0, 0, 102, 102); // a bare die fills (1, 1, 100, 100)

    for (int face = 1; face <= 6; ++face)
    {
        die.face = face;
        const auto image = renderComponent(die);
        for (const auto& spot : pipSpots)
        {
            // Maps a fraction to a pixel inside the 100 px die area that starts at (1, 1). For
            // example, 0.27 gives 1 + 27 = 28.
            const auto pixel = image.getPixelAt(1 + juce::roundToInt(spot.x * 100.0f), 1 + juce::roundToInt(spot.y * 100.0f));
            // A pip is drawn in the background colour. Any spot without a pip must show the
            // dark-orange face.
            const bool pip = near(pixel, palette::background);
            EXPECT_EQ(pip, spot.shownOnFace[(size_t) face - 1]) << "face " << face << " at " << spot.x << ", " << spot.y;
            if (!pip)
            {
                EXPECT_TRUE(near(pixel, palette::darkOrange)) << "face " << face;
            }
        }
    }
}

TEST(DiceButton, WithTextTheDieMovesIntoTheLeftSquare)
{
    DiceButton die("Slumpa ett helt nytt ljud", "ALLT");
    die.setBounds(0, 0, 88, 30); // W 86, H 28: die area (5, 5, 20, 20), text to the right
    const auto image = renderComponent(die);
    // (15, 15) is the centre of the die square, so it shows either the face or a pip.
    EXPECT_TRUE(near(image.getPixelAt(15, 15), palette::darkOrange) || near(image.getPixelAt(15, 15), palette::background));
    EXPECT_EQ(pixelsNear(image, palette::darkOrange, { 30, 0, 58, 30 }, 4), 0) << "no die right of the square";
    EXPECT_GT(pixelsNear(image, palette::text, { 30, 0, 58, 30 }, 30), 10) << "the text is drawn";
    EXPECT_TRUE(near(image.getPixelAt(60, 3), palette::control));
}

TEST(DiceButton, RollGivesEveryFaceAndNothingElse)
{
    DiceButton die({}, {});
    // Seven slots let a face index the array directly; slot 0 stays unused.
    std::array<int, 7> seen {};
    for (int i = 0; i < 600; ++i)
    {
        die.roll();
        // ASSERT stops the test before an out-of-range face could index seen.
        ASSERT_GE(die.face, 1);
        ASSERT_LE(die.face, 6);
        ++seen[(size_t) die.face];
    }
    for (int face = 1; face <= 6; ++face)
        EXPECT_GT(seen[(size_t) face], 0) << face;
}

TEST(SourceTile, ColourFollowsTheSourceGroup)
{
    const struct
    {
        int first, last;
        juce::Colour colour;
    } groups[] = { { 0, 3, palette::orange }, { 4, 6, palette::cyan },    { 7, 9, palette::stone },
                   { 10, 13, palette::macro }, { 14, 14, palette::violet }, { 15, 17, palette::yellow } };
    for (const auto& group : groups)
        for (int index = group.first; index <= group.last; ++index)
        {
            SourceTile tile(index);
            tile.setBounds(0, 0, 80, 22);
            const auto image = renderComponent(tile, palette::panel);
            // (8, 11) is the tile's colour dot.
            EXPECT_TRUE(near(image.getPixelAt(8, 11), group.colour, 3)) << "dot of tile " << index;
            // sourceGroupColour takes the 1-based source number. For example, tile 4 gives
            // sourceGroupColour(5), which is cyan.
            EXPECT_EQ(sourceGroupColour(index + 1), group.colour);
        }
    // Numbers below 1 give dimText. 40, beyond the last group, still gives yellow.
    EXPECT_EQ(sourceGroupColour(0), palette::dimText);
    EXPECT_EQ(sourceGroupColour(-3), palette::dimText);
    EXPECT_EQ(sourceGroupColour(40), palette::yellow);
}

TEST(SourceTile, DraggingOntoAModKnobStartsOneDragAndAddsTheRoute)
{
    VelmoranProcessor proc;
    // The route is expected in slot 1.
    clearRoutes(proc);
    DragHost host;
    SourceTile tile(14);
    ModKnob knob(proc, 11);
    TileBesideKnob rig(host, tile, knob);
    ASSERT_NE(rig.mouse, nullptr);

    rig.dragToKnob();
    EXPECT_EQ(host.started, 1) << "one gesture, one drag";
    // The description carries the tile index 14. The stored route uses source 15 (index + 1),
    // destination 11 (the knob's) and amount 0.5.
    EXPECT_EQ(host.lastDescription, "src:14");
    EXPECT_TRUE(knob.dragHover);

    rig.release();
    EXPECT_FALSE(knob.dragHover);
    EXPECT_EQ(proc.getParameterRaw("m1Src"), 15.0f);
    EXPECT_EQ(proc.getParameterRaw("m1Dst"), 11.0f);
    EXPECT_EQ(proc.getParameterRaw("m1Amt"), 0.5f);
    EXPECT_EQ(tile.getTooltip(), juce::String::fromUTF8("Dra till en ratt för att modulera den"));
    // Lets queued messages run while the components still exist.
    pumpPendingMessages();
}

// JUCE builds its standard dragging hand on X11 from a GIF its loader reads out of bounds; the
// tile shows a hand of its own, so no standard cursor is built for it.
TEST(SourceTile, ShowsItsOwnCursorRatherThanAStandardOne)
{
    SourceTile tile(14);
    const auto cursor = tile.getMouseCursor();
    // Steps through every standard cursor type and checks that the tile's cursor differs from each
    // one.
    for (int type = juce::MouseCursor::ParentCursor; type < juce::MouseCursor::NumStandardCursorTypes; ++type)
        EXPECT_NE(cursor, static_cast<juce::MouseCursor::StandardCursorType>(type)) << type;
}

TEST(SourceTile, WithoutAContainerNothingIsDragged)
{
    // host is a plain component rather than a DragAndDropContainer.
    TreeProcessor proc;
    juce::Component host;
    SourceTile tile(14);
    ModKnob knob(proc.parameters, 11);
    TileBesideKnob rig(host, tile, knob);
    ASSERT_NE(rig.mouse, nullptr);

    // The knob must never show hover at any step.
    rig.dragToKnob([&](float x) { EXPECT_FALSE(knob.dragHover) << x; });
    rig.release();
    // Only the tile and the knob remain as children, and slot 1 still has source 0.
    EXPECT_EQ(host.getNumChildComponents(), 2) << "no drag image";
    EXPECT_EQ(proc.get("m1Src"), 0.0f);
}

TEST(LanguageButton, ActiveLanguageIsOrange)
{
    sprak::Knapp button;
    EXPECT_EQ(button.getName(), "SV | EN");
    EXPECT_EQ(button.getTooltip(), "Svenska / English");
    button.setBounds(0, 0, 76, 28);
    // The two halves of the 76 x 28 button, with a 4 px gap between them.
    const juce::Rectangle<int> left(2, 2, 34, 24), right(40, 2, 34, 24);

    const auto orangeIn = [&](juce::Rectangle<int> area) {
        return pixelsNear(renderComponent(button, palette::background), palette::orange, area, 40);
    };

    EXPECT_GT(orangeIn(left), 5) << "Swedish before any editor has chosen";
    EXPECT_EQ(orangeIn(right), 0);
    {
        // With only the second flag set, the left half stays orange.
        LanguageScope english(false, true);
        EXPECT_GT(orangeIn(left), 5) << "English is not active until resolved";
    }
    {
        LanguageScope english(true, true);
        EXPECT_EQ(orangeIn(left), 0);
        EXPECT_GT(orangeIn(right), 5);
    }
}

TEST(AboutOverlay, AnyPressHidesIt)
{
    AboutOverlay overlay;
    overlay.setBounds(0, 0, 1280, 820);
    for (const auto point : { juce::Point<float>(10.0f, 10.0f), juce::Point<float>(640.0f, 410.0f) })
    {
        overlay.setVisible(true);
        // A press at the corner and one at the centre each hide the overlay.
        overlay.mouseDown(mouseEvent(overlay, point, juce::ModifierKeys::leftButtonModifier, point));
        EXPECT_FALSE(overlay.isVisible());
    }
}

TEST(AboutOverlay, StoryFitsTheCardInBothLanguages)
{
    for (const bool english : { false, true })
    {
        LanguageScope scope(true, english);
        const auto layout = layoutAboutStory();
        // In both languages the story must be taller than 100 px and, with a 4 px margin, shorter
        // than storyMaxHeight.
        EXPECT_GT(layout.getHeight(), 100.0f);
        EXPECT_LT(layout.getHeight() + 4.0f, (float) AboutOverlay::storyMaxHeight) << (english ? "English" : "Swedish");
    }

    LanguageScope scope(true, true);
    // In English, translate maps each Swedish story part to its English text and leaves clubName
    // as it is.
    EXPECT_EQ(::translate(aboutStory::openingSv), juce::String::fromUTF8(aboutStory::openingEn));
    EXPECT_EQ(::translate(aboutStory::floorSv), juce::String::fromUTF8(aboutStory::floorEn));
    EXPECT_EQ(::translate(aboutStory::clubName), juce::String::fromUTF8(aboutStory::clubName));

    AboutOverlay overlay;
    overlay.title = "VELMORAN";
    overlay.subtitle = ::translate("Wavetable-synt · 1000 ljud") + juce::String::fromUTF8(" · v4.1");
    overlay.setBounds(0, 0, 1280, 820);
    const auto image = renderComponent(overlay);
    // Outside the card, the backdrop is the background at 0.9 alpha laid over black.
    EXPECT_TRUE(near(image.getPixelAt(100, 100), juce::Colours::black.overlaidWith(palette::background.withAlpha(0.9f))));
    EXPECT_GT(pixelsNear(image, palette::orange, { 300, 150, 680, 10 }, 20), 1000) << "stripe band";
    EXPECT_GT(pixelsNear(image, palette::text, { 344, 320, 592, 200 }, 40), 200) << "story";
}
