/*
 * Tests the editor content component against a real processor: its layout, the category and sound
 * boxes, the step, random, kick, undo, clock and size buttons, the route hash and the about card.
 * ContentTest builds the content inside a language scope and runs one timerCallback so the header
 * matches the processor. Most tests then change the processor directly and tick again, because
 * outside changes reach the header only on a tick. Sound box IDs are bank index + 1, and category
 * IDs are category + 1. ContentWindowScale wraps the content in an editor to check resizing.
 */
#include "EditorTestSupport.h"
#include "LanguageSetting.h"
#include "NamedSound.h"
#include "PresetBank.h"
#include "VelmoranContent.h"
#include "VelmoranEditor.h"
#include "ProcessorInternals.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
struct ContentTest : ::testing::Test
{
    // Members initialise in declaration order, so the processor and content are both built under
    // the language scope. The first tick fills the header from the processor.
    ContentTest() : scope(true, false), content(processor) { content.timerCallback(); }

    // The preset numbers the sound box offers, in order.
    std::vector<int> soundIds() const
    {
        std::vector<int> ids;
        for (int i = 0; i < content.soundBox.getNumItems(); ++i)
            ids.push_back(content.soundBox.getItemId(i));
        return ids;
    }

    // Sets a parameter by its plain value, not a normalised one.
    void setRaw(const juce::String& id, float plain) { processor.setParameterValue(id, plain); }

    LanguageScope scope;
    VelmoranProcessor processor;
    VelmoranContent content;
};

// Returns the 1-based IDs of the bank entries in category, in bank order, which is the order the
// sound box lists them.
std::vector<int> bankIdsOfCategory(int category)
{
    std::vector<int> ids;
    const auto& bank = presetBank();
    for (size_t i = 0; i < bank.size(); ++i)
        if (bank[i].category == category)
            ids.push_back(static_cast<int>(i) + 1);
    return ids;
}
} // namespace

TEST_F(ContentTest, LayoutAtTheDesignSize)
{
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] = {
        { &content.categoryBox, { 212, 34, 110, 28 } },  { &content.soundBox, { 328, 34, 230, 28 } },
        { &content.prevButton, { 562, 34, 28, 28 } },    { &content.nextButton, { 593, 34, 28, 28 } },
        { &content.randomButton, { 633, 34, 86, 28 } },  { &content.kickButton, { 725, 34, 92, 28 } },
        { &content.undoButton, { 823, 34, 64, 28 } },    { content.macroKnobs[0], { 901, 12, 56, 62 } },
        { content.macroKnobs[3], { 1069, 12, 56, 62 } }, { &content.tempoKnob, { 1129, 12, 56, 62 } },
        { &content.clockButton, { 1187, 16, 72, 26 } },  { &content.sizeButton, { 1187, 46, 72, 22 } },
        { &content.oscPanelA, { 12, 82, 444, 300 } },    { &content.oscPanelB, { 464, 82, 444, 300 } },
        { &content.filterPanel, { 916, 82, 352, 300 } }, { &content.rytmPanel, { 12, 390, 720, 170 } },
        { &content.lfoPanel, { 740, 390, 528, 170 } },   { &content.modPanel, { 12, 568, 640, 240 } },
        { &content.envPanel, { 660, 568, 330, 240 } },   { &content.fxPanel, { 998, 568, 270, 240 } },
        { &content.aboutOverlay, { 0, 0, 1280, 820 } },
    };
    // These are the bounds at the 1280 x 820 design size.
    EXPECT_EQ(content.getBounds(), juce::Rectangle<int>(0, 0, 1280, 820));
    EXPECT_EQ(content.logoArea, juce::Rectangle<int>(12, 12, 190, 62));
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ(component->getBounds(), bounds) << component->getName() << " " << component->getBounds().toString();
    EXPECT_FALSE(content.aboutOverlay.isVisible());
    // The content draws with its own lnf.
    EXPECT_EQ(content.getLookAndFeel().findColour(juce::Slider::rotarySliderFillColourId),
              content.lnf.findColour(juce::Slider::rotarySliderFillColourId));
}

TEST_F(ContentTest, HeaderListsTheLoadedSoundsCategory)
{
    EXPECT_EQ(content.categoryBox.getNumItems(), 8);
    EXPECT_EQ(content.categoryBox.getItemText(0), "BAS");
    EXPECT_EQ(content.categoryBox.getItemText(7), "KLONK");
    EXPECT_EQ(content.categoryBox.getSelectedId(), 1);

    EXPECT_EQ(soundIds(), bankIdsOfCategory(0));
    EXPECT_EQ(content.soundBox.getSelectedId(), 1);
    // Each item is the 1-based number padded to three digits, two spaces, then the bank name. Item
    // 124 reads "125  ", so category 0 holds at least 125 sounds.
    EXPECT_EQ(content.soundBox.getItemText(0), "001  " + juce::String::fromUTF8(presetBank()[0].name));
    EXPECT_TRUE(content.soundBox.getItemText(124).startsWith("125  "));

    // A load made elsewhere (the host, another window) reaches the header on the next tick.
    processor.loadPreset(612);
    // Before the tick, the header still shows the old selection.
    EXPECT_EQ(content.soundBox.getSelectedId(), 1);
    content.timerCallback();
    EXPECT_EQ(content.categoryBox.getSelectedId(), presetBank()[612].category + 1);
    EXPECT_EQ(soundIds(), bankIdsOfCategory(presetBank()[612].category));
    // ID 613 is bank index 612 + 1.
    EXPECT_EQ(content.soundBox.getSelectedId(), 613);
}

TEST_F(ContentTest, BrowsingLoadsFromTheLists)
{
    // The loaded sound's own category, or the loaded sound itself, loads nothing.
    const int loads = processor.loadCount();
    // Both IDs are already selected, so neither choice loads anything.
    content.categoryBox.setSelectedId(1, juce::sendNotificationSync);
    content.soundBox.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(processor.loadCount(), loads);

    // Category ID 4 (category 3) loads that category's first sound.
    content.categoryBox.setSelectedId(4, juce::sendNotificationSync);
    EXPECT_EQ(processor.currentPresetIndex(), bankIdsOfCategory(3).front() - 1);
    EXPECT_EQ(processor.loadCount(), loads + 1);

    // The tick refills the sound box with category 3's sounds before item index 9 is chosen.
    content.timerCallback();
    content.soundBox.setSelectedItemIndex(9, juce::sendNotificationSync);
    EXPECT_EQ(processor.currentPresetIndex(), bankIdsOfCategory(3)[9] - 1);
    const auto& loaded = presetBank()[static_cast<size_t>(processor.currentPresetIndex())];
    EXPECT_EQ(processor.currentPresetName(), juce::String::fromUTF8(loaded.name));
}

TEST_F(ContentTest, StepButtonsWrapAroundTheBank)
{
    // triggerClick is delivered asynchronously, hence the pumping. From index 0, previous wraps to
    // 999, and next from 999 wraps to 0.
    content.prevButton.triggerClick();
    pumpMessagesUntil([&] { return processor.currentPresetIndex() == 999; });
    EXPECT_EQ(processor.currentPresetIndex(), 999);
    content.nextButton.onClick();
    EXPECT_EQ(processor.currentPresetIndex(), 0);
    content.nextButton.onClick();
    EXPECT_EQ(processor.currentPresetIndex(), 1);
    // Wrapping also works after a load made from outside the header.
    processor.loadPreset(999);
    content.nextButton.onClick();
    EXPECT_EQ(processor.currentPresetIndex(), 0);
}

TEST_F(ContentTest, FreeTextNamesAreShownAsTheSoundBoxText)
{
    struct Case
    {
        const char* name;
        bool freeText;
    };
    for (const auto& c : { Case { "Slumpat BAS", true }, Case { "Sotig Container*", true }, Case { "Slumpat", true },
                           Case { "Mörk Källa", false }, Case { "", false } })
    {
        restoreSoundNamed(processor, juce::String::fromUTF8(c.name));
        content.refreshPresetHeader();
        if (c.freeText)
        {
            EXPECT_EQ(content.soundBox.getText(), juce::String::fromUTF8(c.name)) << c.name;
            EXPECT_EQ(content.soundBox.getSelectedId(), 0) << c.name;
        }
        else
            EXPECT_EQ(content.soundBox.getSelectedId(), processor.currentPresetIndex() + 1) << c.name;
    }
}

// A random sound's name follows the window's language, and the caption shows no bank number for
// it (the number of the factory sound it came from would be wrong).
TEST_F(ContentTest, RandomSoundsAreNamedInTheWindowsLanguageAndCarryNoNumber)
{
    // Index 130 is shown as number 131 for a bank-derived name.
    processor.loadPreset(130);
    const struct
    {
        const char* name;
        bool english;
        const char* shown;
        const char* caption;
    } cases[] = {
        { "Slumpat LEAD", false, "Slumpat LEAD", "LJUD  \xc2\xb7  \xe2\x80\x93 / 1000" },
        { "Slumpat BAS", true, "Random BASS", "SOUND  \xc2\xb7  \xe2\x80\x93 / 1000" },
        { "Slumpat MATTA*", true, "Random PAD*", "SOUND  \xc2\xb7  \xe2\x80\x93 / 1000" },
        { "Sur Press*", true, "Sur Press*", "SOUND  \xc2\xb7  131 / 1000" },
    };
    for (const auto& c : cases)
    {
        LanguageScope language(true, c.english);
        restoreSoundNamed(processor, juce::String::fromUTF8(c.name));
        content.refreshPresetHeader();
        EXPECT_EQ(content.soundBox.getText(), juce::String::fromUTF8(c.shown)) << c.name;
        EXPECT_EQ(content.soundCaption(), juce::String::fromUTF8(c.caption)) << c.name;
    }
}

TEST_F(ContentTest, RouteHashTracksTheSlots)
{
    EXPECT_NE(content.lastModHash, 0); // the default slots (destination 10) hash to non-zero
    EXPECT_EQ(content.lastModHash, content.routeHash());
    const auto before = content.routeHash();

    // Nudging slot 16's amount changes the hash, and the next tick stores the new value in
    // lastModHash.
    setRaw("m16Amt", processor.getParameterRaw("m16Amt") + 0.05f);
    EXPECT_NE(content.routeHash(), before);
    content.timerCallback();
    EXPECT_EQ(content.lastModHash, content.routeHash());

    // Slot 1 is multiplied through 15 times by 131; the sum wraps instead of overflowing.
    setRaw("m1Src", 18.0f);
    setRaw("m1Dst", 15.0f);
    setRaw("m1Amt", -1.0f);
    // Mirrors the hash in unsigned 64-bit: h = src * 1000003 + dst * 7919 + trunc(amt * 1000) + h
    // * 131 for slots 1 to 16. Slot 1 alone gives 18 * 1000003 + 15 * 7919 - 1000 = 18117839. The
    // -1000 passes through int64 into uint64, and the sum wraps.
    std::uint64_t h = 0;
    for (int slot = 1; slot <= 16; ++slot)
    {
        const juce::String p = "m" + juce::String(slot);
        h = (std::uint64_t)(std::int64_t) processor.getParameterRaw(p + "Src") * 1000003u
            + (std::uint64_t)(std::int64_t) processor.getParameterRaw(p + "Dst") * 7919u
            + (std::uint64_t)(std::int64_t)(processor.getParameterRaw(p + "Amt") * 1000.0f) + h * 131u;
    }
    EXPECT_EQ(content.routeHash(), (std::int64_t) h);
}

TEST_F(ContentTest, ClockButtonDrivesTheInternalClockUnlessTheHostPlays)
{
    // The click is delivered asynchronously, so messages are pumped until the toggle turns on.
    content.clockButton.triggerClick();
    pumpMessagesUntil([&] { return content.clockButton.getToggleState(); });
    EXPECT_TRUE(content.clockButton.getToggleState());
    EXPECT_TRUE(processor.isClockRunning());

    // While the host plays, the button stays on even though the internal clock has stopped. Once
    // the host stops, the next tick turns the button off.
    processor.setClockRunning(false);
    internals(processor).hostPlaying = true;
    content.timerCallback();
    EXPECT_TRUE(content.clockButton.getToggleState());

    internals(processor).hostPlaying = false;
    content.timerCallback();
    EXPECT_FALSE(content.clockButton.getToggleState());
}

TEST_F(ContentTest, LogoPressShowsTheAboutCard)
{
    // logoArea covers x 12 to 201, so x 202 misses it and (12, 12) hits its top-left corner.
    content.mouseDown(mouseEvent(content, { 202.0f, 40.0f }, juce::ModifierKeys::leftButtonModifier, { 202.0f, 40.0f }));
    EXPECT_FALSE(content.aboutOverlay.isVisible());
    content.mouseDown(mouseEvent(content, { 12.0f, 12.0f }, juce::ModifierKeys::leftButtonModifier, { 12.0f, 12.0f }));
    EXPECT_TRUE(content.aboutOverlay.isVisible());
    // Above every panel (the editor's tooltip window, always on top, may come higher later).
    EXPECT_EQ(content.getChildComponent(content.getNumChildComponents() - 1), &content.aboutOverlay);
    EXPECT_EQ(content.aboutOverlay.title, "VELMORAN");
    EXPECT_EQ(content.aboutOverlay.subtitle, juce::String::fromUTF8("Wavetable-synt · 1000 ljud · v4.1"));
}

TEST_F(ContentTest, CaptionShowsTheSoundNumber)
{
    processor.loadPreset(41);
    content.timerCallback();
    const auto image = renderComponent(content);
    // The caption row over the sound box carries text; over the category box too.
    EXPECT_GT(pixelsNotOf(image, palette::background, { 328, 20, 230, 12 }), 20);
    EXPECT_GT(pixelsNotOf(image, palette::background, { 212, 20, 110, 12 }), 20);
    EXPECT_GT(pixelsNear(image, palette::orange, { 12, 12, 190, 46 }), 100); // the title
}

TEST(ContentWindowScale, SizeButtonCyclesThroughTheScales)
{
    LanguageScope scope(true, false);
    VelmoranProcessor processor;
    // A content without an editor around it has no window to resize.
    {
        // With no editor around it, a click leaves editorScale at 0.
        VelmoranContent alone(processor);
        alone.sizeButton.onClick();
        EXPECT_EQ(processor.editorScale(), 0.0f);
    }

    storeLanguage(false);
    VelmoranEditor editor(processor, [] { return std::optional<juce::Rectangle<int>>(); });
    auto& content = *editor.content;
    content.timerCallback();
    EXPECT_EQ(content.sizeButton.getButtonText(), "100 %");

    // The cycle is 0.6, 0.7, 0.8, 0.9 and 1.0 of 1280, then back to 0.6. Height is round(820 * w /
    // 1280); for example, 768 gives 492.
    const int widths[] = { 768, 896, 1024, 1152, 1280, 768 };
    for (const int width : widths)
    {
        content.sizeButton.onClick();
        EXPECT_EQ(editor.getWidth(), width);
        EXPECT_EQ(editor.getHeight(), juce::roundToInt(820.0f * width / 1280.0f));
    }
    content.timerCallback();
    EXPECT_EQ(content.sizeButton.getButtonText(), "60 %");

    // 960 / 1280 = 0.75, so the next click goes to the following step, 1024 (0.8).
    editor.setSize(960, 615); // a corner drag to 0.75
    content.timerCallback();
    EXPECT_EQ(content.sizeButton.getButtonText(), "75 %");
    content.sizeButton.onClick();
    EXPECT_EQ(editor.getWidth(), 1024);

    // 0.995 is treated as the largest step, so the next click wraps to 768.
    processor.setEditorScale(0.995f);
    content.sizeButton.onClick();
    EXPECT_EQ(editor.getWidth(), 768);
}

TEST_F(ContentTest, UndoButtonFollowsTheHistoryAndTakesBackALoad)
{
    // Undo is disabled until the history holds an entry, which the outside load plus a tick
    // provides.
    EXPECT_FALSE(content.undoButton.isEnabled());
    const auto firstName = processor.currentPresetName();
    processor.loadPreset(300);
    content.timerCallback();
    EXPECT_TRUE(content.undoButton.isEnabled());

    // Undo restores the first sound's index and name. After the tick, the header and the undo
    // button follow.
    content.undoButton.onClick();
    EXPECT_EQ(processor.currentPresetIndex(), 0);
    EXPECT_EQ(processor.currentPresetName(), firstName);
    content.timerCallback();
    EXPECT_FALSE(content.undoButton.isEnabled());
    EXPECT_EQ(content.soundBox.getSelectedId(), 1);
    EXPECT_EQ(content.categoryBox.getSelectedId(), 1);
}

TEST_F(ContentTest, AllButtonMakesANewSoundThatUndoTakesBack)
{
    const auto before = processor.parameterTree().copyState();
    const auto firstName = processor.currentPresetName();
    const float cutoff = processor.getParameterRaw("cutoff");

    // The random sound is named after the loaded category, BAS, and the category box stays on ID
    // 1.
    content.randomButton.onClick();
    EXPECT_GE(content.randomButton.face, 1);
    EXPECT_LE(content.randomButton.face, 6);
    EXPECT_EQ(processor.currentPresetName(), "Slumpat BAS");
    EXPECT_NE(processor.getParameterRaw("cutoff"), cutoff); // a new draw; equal only by a rare chance
    content.timerCallback();
    EXPECT_EQ(content.soundBox.getText(), "Slumpat BAS");
    EXPECT_EQ(content.categoryBox.getSelectedId(), 1);
    EXPECT_TRUE(content.undoButton.isEnabled());

    // Undo restores the cutoff and name from before the random draw.
    content.undoButton.onClick();
    content.timerCallback();
    EXPECT_EQ(processor.getParameterRaw("cutoff"), cutoff);
    EXPECT_EQ(processor.currentPresetName(), firstName);
    EXPECT_EQ(content.soundBox.getSelectedId(), 1);
}

TEST_F(ContentTest, KickButtonMarksTheNameAndKeepsTheBasicSound)
{
    const float cutoff = processor.getParameterRaw("cutoff");
    const float table = processor.getParameterRaw("aTable");
    const auto name = processor.currentPresetName();
    // Two kicks add a single "*" and leave cutoff and aTable unchanged.
    content.kickButton.onClick();
    content.kickButton.onClick();
    EXPECT_EQ(processor.currentPresetName(), name + "*");
    EXPECT_EQ(processor.getParameterRaw("cutoff"), cutoff);
    EXPECT_EQ(processor.getParameterRaw("aTable"), table);
    content.timerCallback();
    EXPECT_EQ(content.soundBox.getText(), processor.currentPresetName());

    // One undo per kick brings back the plain name and empties the history.
    content.undoButton.onClick();
    content.undoButton.onClick();
    content.timerCallback();
    EXPECT_EQ(processor.currentPresetName(), name);
    EXPECT_FALSE(content.undoButton.isEnabled());
}

TEST_F(ContentTest, SectionDiceRollTheirFaceAndTheirOwnSection)
{
    // The envelope panel has no die, so it has no click handler.
    EXPECT_FALSE(content.envPanel.sectionDie.onClick);
    const float cutoff = processor.getParameterRaw("cutoff");
    const float oscLevel = processor.getParameterRaw("aLevel");
    bool cutoffMoved = false;
    // Four filter rolls move cutoff at least once, leave the oscillator's aLevel and the fx die
    // alone, mark the name with "*" and push one undo entry each.
    for (int i = 0; i < 4; ++i)
    {
        content.filterPanel.sectionDie.onClick();
        EXPECT_GE(content.filterPanel.sectionDie.face, 1);
        EXPECT_LE(content.filterPanel.sectionDie.face, 6);
        cutoffMoved = cutoffMoved || processor.getParameterRaw("cutoff") != cutoff;
    }
    EXPECT_TRUE(cutoffMoved);
    EXPECT_EQ(processor.getParameterRaw("aLevel"), oscLevel);
    EXPECT_TRUE(processor.currentPresetName().endsWith("*"));
    EXPECT_EQ(internals(processor).undoHistory.size(), 4u);
    EXPECT_EQ(content.fxPanel.sectionDie.face, 5);

    // Four undos, one per roll, restore the original cutoff.
    for (int i = 0; i < 4; ++i)
        content.undoButton.onClick();
    EXPECT_EQ(processor.getParameterRaw("cutoff"), cutoff);
}
