#include "EditorTestSupport.h"
#include "SoundVariation.h"
#include "VelmoranContent.h"
#include "ProcessorInternals.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
// What a host hears of an action: value changes, and change gestures per parameter; a change
// outside an open gesture of its parameter is counted apart.
struct HostRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        ++changes;
        outside += open[index] > 0 ? 0 : 1;
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        ++begins;
        ++open[index];
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        ++ends;
        --open[index];
    }

    std::map<int, int> open;
    int changes = 0, begins = 0, ends = 0, outside = 0;
};

// Everything an undo is to bring back.
struct Sound
{
    std::map<juce::String, float> values;
    juce::String name;
    int index = 0;

    explicit Sound(VelmoranProcessor& processor)
        : name(processor.currentPresetName()), index(processor.currentPresetIndex())
    {
        for (auto* parameter : processor.getParameters())
        {
            const auto id = dynamic_cast<juce::AudioProcessorParameterWithID&>(*parameter).paramID;
            values[id] = processor.getParameterRaw(id);
        }
    }

    bool operator==(const Sound& o) const { return values == o.values && name == o.name && index == o.index; }
};

struct EditorActions : ::testing::Test
{
    EditorActions() : scope(true, false), content(processor) {}

    // Runs an action with the host listening and returns what it heard.
    HostRecorder heard(const std::function<void()>& action)
    {
        HostRecorder host;
        processor.addListener(&host);
        action();
        processor.removeListener(&host);
        return host;
    }

    // Leaves every parameter where a host's automation might: anywhere in its range, not only
    // on the values a sound of the bank or an action would write.
    void automate()
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost(random.nextFloat());
    }

    // Chooses the bank's sound that the header names from the menu, as the musician would: the
    // menu runs the item's action and hands its ID to the box.
    void chooseCurrentFactorySound()
    {
        const int id = processor.currentPresetIndex() + 1;
        for (juce::PopupMenu::MenuItemIterator items(*content.soundBox.getRootMenu()); items.next();)
            if (const auto& item = items.getItem(); item.itemID == id && item.action != nullptr)
                item.action();
        content.soundBox.setSelectedId(id, juce::sendNotificationSync);
    }

    static void flip(juce::Button& button) { button.setToggleState(!button.getToggleState(), juce::sendNotificationSync); }
    static void chooseNext(juce::ComboBox& box)
    {
        box.setSelectedItemIndex((box.getSelectedItemIndex() + 1) % box.getNumItems(), juce::sendNotificationSync);
    }

    // Lets the editor's timer bring the header up to date, as it does after each action.
    void showHeader() { content.timerCallback(); }

    static void expectGesturesAroundEveryWrite(const HostRecorder& host, const char* what)
    {
        EXPECT_GT(host.changes, 0) << what;
        EXPECT_EQ(host.begins, host.changes) << what << ": one gesture per write";
        EXPECT_EQ(host.ends, host.begins) << what;
        EXPECT_EQ(host.outside, 0) << what << ": every write inside its gesture";
    }

    LanguageScope scope;
    VelmoranProcessor processor;
    VelmoranContent content;
    juce::Random random { 20240917 };
};
} // namespace

// Every editor action that changes the sound keeps exactly one undo snapshot, wraps each of its
// writes in a host change gesture, and "Ångra" right after it brings back exactly the values,
// the name and the index from before it, again inside gestures. Each starts from values a host's
// automation left.
TEST_F(EditorActions, EachSoundChangeIsOneUndoStepInsideHostGestures)
{
    const struct
    {
        const char* what;
        std::function<void()> prepare;
        std::function<void()> action;
    } cases[] = {
        { "a sound from the menu", {}, [&] { content.soundBox.setSelectedId(content.soundBox.getItemId(5), juce::sendNotificationSync); } },
        { "a category from the menu", {}, [&] { content.categoryBox.setSelectedId(4, juce::sendNotificationSync); } },
        { "<", {}, [&] { content.prevButton.onClick(); } },
        { ">", {}, [&] { content.nextButton.onClick(); } },
        { "ALLT", {}, [&] { content.randomButton.onClick(); } },
        { "SPARKA", {}, [&] { content.kickButton.onClick(); } },
        { "the OSC A die", {}, [&] { content.oscPanelA.sectionDie.onClick(); } },
        { "the OSC B die", {}, [&] { content.oscPanelB.sectionDie.onClick(); } },
        { "the FILTER die", {}, [&] { content.filterPanel.sectionDie.onClick(); } },
        { "the FILTERRYTM die", {}, [&] { content.rytmPanel.sectionDie.onClick(); } },
        { "the LFO die", {}, [&] { content.lfoPanel.sectionDie.onClick(); } },
        { "the MOD-MATRIS die", {}, [&] { content.modPanel.sectionDie.onClick(); } },
        { "the FX die", {}, [&] { content.fxPanel.sectionDie.onClick(); } },
        { "the new-magic die", [&] { processor.setParameterValue("eu1Steps", 16.0f); },
          [&] { content.rytmPanel.newMagicButton.onClick(); } },
        { "Rensa", [&] { processor.setParameterValue("m1Src", 3.0f); }, [&] { content.modPanel.clearButton.onClick(); } },
        { "a tile dropped on the cutoff", [&] { clearRoutes(processor); },
          [&] { content.filterPanel.cutoffKnob.onSourceDropped(4, content.filterPanel.cutoffKnob.destination); } },
        { "the factory sound again after SPARKA",
          [&] {
              content.kickButton.onClick();
              showHeader();
          },
          [&] { chooseCurrentFactorySound(); } },
        { "the factory sound again after a knob moved",
          [&] {
              processor.loadPreset(130);
              showHeader();
              processor.setParameterValue("cutoff", 523.0f);
              showHeader();
          },
          [&] { chooseCurrentFactorySound(); } },
        { "the factory sound again after ALLT",
          [&] {
              content.randomButton.onClick();
              showHeader();
          },
          [&] { chooseCurrentFactorySound(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        automate();
        if (c.prepare)
            c.prepare();
        internals(processor).undoHistory.clear();
        const Sound before(processor);

        const auto action = heard(c.action);
        EXPECT_FALSE(Sound(processor) == before) << "the action changes the sound";
        EXPECT_EQ(internals(processor).undoHistory.size(), 1u);
        expectGesturesAroundEveryWrite(action, c.what);

        const auto undo = heard([&] { content.undoButton.onClick(); });
        EXPECT_TRUE(Sound(processor) == before);
        EXPECT_TRUE(internals(processor).undoHistory.empty());
        expectGesturesAroundEveryWrite(undo, "its undo");
    }
}

// An action that would change nothing keeps no snapshot and tells the host nothing.
TEST_F(EditorActions, AnActionThatChangesNothingIsNoStep)
{
    auto& knob = content.filterPanel.cutoffKnob;
    const struct
    {
        const char* what;
        std::function<void()> prepare;
        std::function<void()> action;
    } cases[] = {
        { "Rensa on an empty matrix", [&] { clearRoutes(processor); }, [&] { content.modPanel.clearButton.onClick(); } },
        { "a drop that adds no route",
          [&] {
              clearRoutes(processor);
              knob.onSourceDropped(4, knob.destination);
          },
          [&] { knob.onSourceDropped(4, knob.destination); } },
        { "the factory sound that plays, chosen from the menu",
          [&] {
              processor.loadPreset(130);
              showHeader();
              content.soundBox.setText("", juce::dontSendNotification);  // so the menu's choice reaches the editor
          },
          [&] { chooseCurrentFactorySound(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        automate();
        c.prepare();
        internals(processor).undoHistory.clear();
        const Sound before(processor);

        const auto action = heard(c.action);
        EXPECT_TRUE(Sound(processor) == before);
        EXPECT_TRUE(internals(processor).undoHistory.empty());
        EXPECT_EQ(action.changes + action.begins + action.ends, 0);
    }
}

// Switches, lists and buttons that write one parameter from a click do it inside a host change
// gesture, as a knob's drag does, and like a knob keep no undo snapshot.
TEST_F(EditorActions, ClickedControlsWriteInsideAGestureWithoutAnUndoStep)
{
    const struct
    {
        const char* what;
        std::function<void()> action;
    } cases[] = {
        { "a filter-type button", [&] { content.filterPanel.typeButtons[2]->onClick(); } },
        { "the filter switch", [&] { flip(content.filterPanel.onButton); } },
        { "the mono switch", [&] { flip(content.envPanel.monoButton); } },
        { "an LFO shape from its list", [&] { chooseNext(content.lfoPanel.shapeBox); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        automate();
        internals(processor).undoHistory.clear();
        const auto click = heard(c.action);
        EXPECT_EQ(click.changes, 1);
        expectGesturesAroundEveryWrite(click, c.what);
        EXPECT_TRUE(internals(processor).undoHistory.empty());
    }
}
