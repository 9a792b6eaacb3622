/*
 * Tests the editor window's size, scaling, language switching, drag and drop and tooltips.
 * openEditor hands the editor a fixed display area, so sizes do not depend on the machine's
 * screen. The window keeps a 1280 by 820 design, and a stored scale or the area decides the first
 * size. Content is laid out at design size and scaled by a transform, and the scale is written
 * back to the processor. A language switch stores the choice at once but rebuilds the content
 * through the message loop. The fixture stores a language before each test and clears the language
 * globals afterwards.
 */
#include "ChoiceLists.h"
#include "EditorTestSupport.h"
#include "LanguageSetting.h"
#include "ParameterIds.h"
#include "VelmoranContent.h"
#include "VelmoranEditor.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace
{
using Area = std::optional<juce::Rectangle<int>>;

std::unique_ptr<VelmoranEditor> openEditor(VelmoranProcessor& processor, Area area)
{
    // The area is captured by value; nullopt stands for no known display.
    return std::make_unique<VelmoranEditor>(processor, [area] { return area; });
}

// Routes as (source choice, destination) pairs, slot by slot; an empty slot reads (0, 0).
std::vector<std::pair<int, int>> routes(VelmoranProcessor& processor)
{
    std::vector<std::pair<int, int>> slots;
    for (int slot = 0; slot < 16; ++slot)
    {
        const int source = truncatedToInt(processor.getParameterRaw(routeParamId(slot, RouteParam::source)));
        const juce::String destination = routeParamId(slot, RouteParam::destination);
        // An empty slot's destination is forced to 0, so a leftover destination value cannot make
        // two empty slots compare unequal.
        slots.emplace_back(source, source == 0 ? 0 : truncatedToInt(processor.getParameterRaw(destination)));
    }
    return slots;
}

// Each test starts from a known language choice in the scratch settings file.
struct EditorWindowTest : ::testing::Test
{
    void SetUp() override { storeLanguage(false); }
    void TearDown() override
    {
        languageResolved = false;
        englishSelected() = false;
    }

    VelmoranProcessor processor;
};
} // namespace

TEST_F(EditorWindowTest, InitialSizeFollowsStoredScaleOrMainDisplay)
{
    struct Case
    {
        float storedScale;
        Area userArea;
        int width, height;
    };
    // The fit is the smaller of (height - 150) / 820 and (width - 80) / 1280, clamped to 0.55..1;
    // for 1366x728 it is 0.7049, giving 902x578, and a stored 0.8 gives 1024x656.
    const Case cases[] = {
        { 0.0f, juce::Rectangle<int>(0, 0, 1920, 1040), 1280, 820 }, // the design size is the largest
        { 0.0f, juce::Rectangle<int>(0, 0, 1366, 728), 902, 578 },   // (728 - 150) / 820
        { 0.0f, juce::Rectangle<int>(0, 0, 800, 600), 704, 451 },    // 0.5488 is raised to 0.55
        { 0.0f, juce::Rectangle<int>(0, 0, 1000, 2000), 920, 589 },  // the width limits: (1000 - 80) / 1280
        { 0.0f, std::nullopt, 1280, 820 },
        { 0.8f, juce::Rectangle<int>(0, 0, 800, 600), 1024, 656 },   // a stored scale wins over any display
        { 0.8f, std::nullopt, 1024, 656 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stored " << c.storedScale << ", area "
                                        << (c.userArea ? c.userArea->toString() : juce::String("none")));
        processor.setEditorScale(c.storedScale);
        auto editor = openEditor(processor, c.userArea);
        EXPECT_EQ(editor->getWidth(), c.width);
        EXPECT_EQ(editor->getHeight(), c.height);
        // The scale stored is the rounded width over 1280, for example 902 / 1280, not the
        // unrounded fit.
        EXPECT_FLOAT_EQ(processor.editorScale(), c.width / 1280.0f);
    }
}

TEST_F(EditorWindowTest, ResizingKeepsLimitsAndRatio)
{
    auto editor = openEditor(processor, std::nullopt);
    ASSERT_NE(editor->getConstrainer(), nullptr);
    EXPECT_TRUE(editor->isResizable());

    // An oversized request clamps to the design size and a tiny one to the 0.55 minimum, 704x451.
    editor->setBoundsConstrained({ 0, 0, 3000, 3000 });
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 1280, 820));
    editor->setBoundsConstrained({ 0, 0, 100, 50 });
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 704, 451));

    for (const auto wanted : { juce::Rectangle<int>(0, 0, 1000, 900), juce::Rectangle<int>(0, 0, 900, 500),
                               juce::Rectangle<int>(0, 0, 1200, 820) })
    {
        editor->setBoundsConstrained(wanted);
        const double ratio = editor->getWidth() / static_cast<double>(editor->getHeight());
        // The tolerance leaves room for rounding each side to whole pixels.
        EXPECT_NEAR(ratio, 1280.0 / 820.0, 0.005) << wanted.toString() << " gave " << editor->getBounds().toString();
        EXPECT_GE(editor->getWidth(), 704);
        EXPECT_LE(editor->getWidth(), 1280);
    }
}

TEST_F(EditorWindowTest, ResizeScalesContentAndLanguageSwitchAndStoresScale)
{
    auto editor = openEditor(processor, std::nullopt);
    ASSERT_NE(editor->content, nullptr);
    // 960 / 1280 is the 0.75 scale; the content keeps its 1280x820 bounds and only its transform
    // shrinks it to 960x615.
    editor->setSize(960, 615);

    EXPECT_FLOAT_EQ(processor.editorScale(), 0.75f);
    EXPECT_EQ(editor->content->getBounds(), juce::Rectangle<int>(0, 0, 1280, 820));
    EXPECT_EQ(editor->content->getBoundsInParent(), juce::Rectangle<int>(0, 0, 960, 615));
    // Measured after its transform, the switch sits at 162,59 and is 38x14 in design units, each
    // times 0.75.
    const auto button = editor->languageButton.getBounds().toFloat().transformedBy(editor->languageButton.getTransform());
    EXPECT_FLOAT_EQ(button.getX(), 121.5f);
    EXPECT_FLOAT_EQ(button.getY(), 44.25f);
    EXPECT_FLOAT_EQ(button.getWidth(), 28.5f);
    EXPECT_FLOAT_EQ(button.getHeight(), 10.5f);

    // The language switch lies above the content; the host's corner resizer above both.
    EXPECT_GT(editor->getIndexOfChildComponent(&editor->languageButton),
              editor->getIndexOfChildComponent(editor->content.get()));

    // A later window of the same processor opens at the scale this one had.
    editor.reset();
    auto next = openEditor(processor, juce::Rectangle<int>(0, 0, 1920, 1040));
    // With nothing stored this display would give 1280; 960 shows that the stored 0.75 wins.
    EXPECT_EQ(next->getWidth(), 960);
}

TEST_F(EditorWindowTest, LanguageSwitchRebuildsContentLater)
{
    auto editor = openEditor(processor, std::nullopt);
    EXPECT_TRUE(languageResolved);
    EXPECT_FALSE(englishSelected());
    // The old content is marked: a new one may well be built at the same address.
    editor->content->getProperties().set("built before the switch", true);
    EXPECT_EQ(editor->content->kickButton.getTooltip(),
              juce::String::fromUTF8("SPARKA: ny rörelse (LFO, rytm, modulation) men samma grundljud"));
    // 896 is the 0.7 scale, which the rebuilt content must take over.
    editor->setSize(896, 574);

    ASSERT_TRUE(editor->languageButton.onClick);
    editor->languageButton.onClick();
    EXPECT_TRUE(englishSelected());
    EXPECT_EQ(readStoredLanguage(), "en");
    EXPECT_TRUE(editor->content->getProperties().contains("built before the switch")); // waits for the loop

    // Runs the posted rebuild.
    pumpPendingMessages();
    ASSERT_NE(editor->content.get(), nullptr);
    EXPECT_FALSE(editor->content->getProperties().contains("built before the switch"));
    EXPECT_EQ(editor->content->getParentComponent(), editor.get());
    EXPECT_EQ(editor->content->getBoundsInParent(), juce::Rectangle<int>(0, 0, 896, 574));
    EXPECT_EQ(editor->content->undoButton.getButtonText(), "Undo");
    EXPECT_NE(editor->content->kickButton.getTooltip(),
              juce::String::fromUTF8("SPARKA: ny rörelse (LFO, rytm, modulation) men samma grundljud"));
    // The rebuild must put the switch back above the new content.
    EXPECT_GT(editor->getIndexOfChildComponent(&editor->languageButton),
              editor->getIndexOfChildComponent(editor->content.get()));
    EXPECT_EQ(editor->getWidth(), 896);

    toggleLanguage(*editor);
    pumpPendingMessages();
    EXPECT_FALSE(englishSelected());
    EXPECT_EQ(readStoredLanguage(), "sv");
    EXPECT_EQ(editor->content->undoButton.getButtonText(), juce::String::fromUTF8("Ångra"));
}

TEST_F(EditorWindowTest, TogglingTwiceReturnsAndClosingWhilePendingIsHarmless)
{
    // Without the file the language comes from the system, and opening alone must not create the
    // file.
    ASSERT_TRUE(settingsFile().deleteFile());
    auto editor = openEditor(processor, std::nullopt);
    const bool first = englishSelected(); // from the system language, with nothing stored
    EXPECT_FALSE(settingsFile().exists());

    toggleLanguage(*editor);
    EXPECT_EQ(readStoredLanguage(), first ? "sv" : "en");
    toggleLanguage(*editor);
    EXPECT_EQ(englishSelected(), first);
    EXPECT_EQ(readStoredLanguage(), first ? "en" : "sv");

    // The editor dies with two rebuilds queued; pumping afterwards must not reach it or change the
    // choice.
    editor.reset(); // both rebuilds are still pending
    pumpPendingMessages();
    EXPECT_EQ(englishSelected(), first);
}

TEST_F(EditorWindowTest, StoredLanguageDecidesAtOpening)
{
    // Only lowercase "en" selects English; "EN" and unknown codes do not.
    for (const auto& [stored, english] : { std::pair<const char*, bool> { "en", true }, { "EN", false }, { "sv", false },
                                           { "de", false } })
    {
        juce::PropertiesFile settings(settingsFile(), makeSettingsOptions());
        settings.setValue("sprak", stored);
        ASSERT_TRUE(settings.saveIfNeeded());
        auto editor = openEditor(processor, std::nullopt);
        EXPECT_EQ(englishSelected(), english) << stored;
        EXPECT_EQ(editor->content->undoButton.getButtonText(),
                  english ? juce::String("Undo") : juce::String::fromUTF8("Ångra"));
    }
}

TEST_F(EditorWindowTest, TileDraggedOntoAKnobThroughTheScaledContentAddsItsRoute)
{
    // 0.6 gives 768 by 492.
    processor.setEditorScale(0.6f);
    auto editor = openEditor(processor, std::nullopt);
    ASSERT_EQ(editor->getWidth(), 768);
    // On the desktop the editor gets a peer, so the mouse events below are routed like real input.
    editor->addToDesktop(0);
    editor->setVisible(true);
    auto* peer = editor->getPeer();
    ASSERT_NE(peer, nullptr);

    // A tile of the matrix, bottom left, onto the filter's cutoff, top right: read without the
    // scale, the drop point would lie on oscillator B's knobs.
    auto& tile = *editor->content->modPanel.sourceTiles[4];
    auto& knob = editor->content->filterPanel.cutoffKnob;
    ASSERT_GE(knob.destination, 0);
    // Both points are in editor coordinates, that is, after the content's scale.
    const auto from = editor->getLocalPoint(&tile, tile.getLocalBounds().getCentre().toFloat());
    const auto to = editor->getLocalPoint(&knob, knob.getLocalBounds().getCentre().toFloat());

    auto expected = routes(processor);
    // A route's source choice is the tile's index plus one, since choice 0 marks an empty slot;
    // the route must be new and is expected in the first free slot.
    const auto wanted = std::make_pair(tile.sourceIndex + 1, knob.destination);
    ASSERT_EQ(std::count(expected.begin(), expected.end(), wanted), 0);
    const auto freeSlot = std::find(expected.begin(), expected.end(), std::make_pair(0, 0));
    ASSERT_NE(freeSlot, expected.end());
    *freeSlot = wanted;

    MouseFeed mouse(*peer);
    // Hover, press, ten drag steps, then release; the knob's hover flag is checked before the
    // release.
    mouse.send(from, false);
    mouse.send(from, true);
    for (int step = 1; step <= 10; ++step)
        mouse.send(from + (to - from) * ((float) step / 10.0f), true);
    EXPECT_TRUE(knob.dragHover);
    mouse.send(to, false);

    EXPECT_EQ(routes(processor), expected);
    const int slot = (int) (freeSlot - expected.begin());
    // The new route starts at amount 0.5.
    EXPECT_FLOAT_EQ(processor.getParameterRaw(routeParamId(slot, RouteParam::amount)), 0.5f);
    editor->removeFromDesktop();
}

// JUCE's tooltip window asks the windowing system where the mouse is on a timer: it exists only
// while the mouse is over the editor, the language switch included, lives in the content and
// hears a press there, which dismisses its tip.
TEST_F(EditorWindowTest, TooltipWindowExistsOnlyWhileTheMouseIsOverTheEditor)
{
    auto editor = openEditor(processor, std::nullopt);
    editor->addToDesktop(0);
    editor->setVisible(true);
    auto* peer = editor->getPeer();
    ASSERT_NE(peer, nullptr);
    const auto centreOf = [&editor](juce::Component& c) {
        return editor->getLocalPoint(&c, c.getLocalBounds().getCentre().toFloat());
    };
    auto& kick = editor->content->kickButton;
    // No tooltip window exists until the mouse enters.
    EXPECT_EQ(editor->tooltips->window(), nullptr);

    MouseFeed mouse(*peer);
    mouse.send(centreOf(kick), false);
    auto* window = editor->tooltips->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getParentComponent(), editor->content.get());
    mouse.send(centreOf(editor->languageButton), false);
    // Moving onto the language switch keeps the same window instead of making another.
    EXPECT_EQ(editor->tooltips->window(), window);

    // Shows a tip at once instead of waiting for the hover delay.
    window->displayTip(kick.getScreenBounds().getCentre(), kick.getTooltip());
    ASSERT_TRUE(window->isVisible());
    mouse.send(centreOf(kick), true);
    mouse.send(centreOf(kick), false);
    // Waits for the tip to hide after press and release; the window must still exist afterwards,
    // so the press hid it.
    EXPECT_TRUE(pumpMessagesUntil([&editor] {
        const auto* w = editor->tooltips->window();
        return w == nullptr || !w->isVisible();
    }));
    ASSERT_NE(editor->tooltips->window(), nullptr); // gone with the press, not with a rest

    // A point outside the editor removes the window.
    mouse.send({ -10.0f, -10.0f }, false);
    EXPECT_EQ(editor->tooltips->window(), nullptr);
    editor->removeFromDesktop();
}

TEST_F(EditorWindowTest, CreateEditorMakesTheInstrumentsWindow)
{
    // The unique_ptr takes ownership of the editor that createEditor returns.
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    EXPECT_NE(dynamic_cast<VelmoranEditor*>(editor.get()), nullptr);
    EXPECT_TRUE(processor.hasEditor());
}
