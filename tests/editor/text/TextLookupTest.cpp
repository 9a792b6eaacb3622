/*
 * Tests the Swedish-to-English text table and the functions that apply it. translate returns a
 * text unchanged unless the language is resolved and English is chosen. It first looks up the
 * whole text, then its core with surrounding whitespace trimmed, putting the padding back
 * afterwards. translateComponentTree applies it to button and label texts, tooltips and combo box
 * items through a component and all its descendants. LanguageScope sets the resolved and English
 * flags for one block.
 */
#include "EditorTestSupport.h"
#include "TextLookup.h"
#include "TranslationTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
// Turns a literal's bytes into a String as UTF-8, which the non-ASCII test texts need.
juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}
} // namespace

TEST(TranslationTable, PairsAreCompleteAndSwedishTextsUnique)
{
    std::set<std::string> swedish;
    for (const auto& pair : translationPairs)
    {
        ASSERT_NE(pair.swedish, nullptr);
        ASSERT_NE(pair.english, nullptr);
        // set::insert reports false for a text already present, which flags a duplicate Swedish
        // key.
        EXPECT_TRUE(swedish.insert(pair.swedish).second) << pair.swedish;
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(pair.swedish, -1));
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(pair.english, -1));
    }
    // This is the count of distinct Swedish texts, so adding or removing a pair must change it.
    EXPECT_EQ(swedish.size(), 115u);
}

TEST(Translate, ReturnsTextsUnchangedUntilEnglishIsResolved)
{
    {
        LanguageScope scope(false, true); // English wanted, but no editor has chosen yet
        EXPECT_EQ(::translate("Rensa"), "Rensa");
    }
    {
        LanguageScope scope(true, false);
        EXPECT_EQ(::translate("Rensa"), "Rensa");
        EXPECT_EQ(::translate(utf8("Ångra")), utf8("Ångra"));
    }
}

TEST(Translate, LooksUpExactlyThenByTrimmedCore)
{
    LanguageScope scope(true, true);
    const struct
    {
        const char* swedish;
        const char* english;
    } cases[] = {
        { "Makro ", "Macro " },             // exact pair with its own trailing space
        { " Fin ", " Fine " },              // trimmed lookup keeps the padding
        { "Rensa\n", "Clear\n" },
        { "\tKam  ", "\tComb  " },
        { "LJUD  ·  ", "SOUND  ·  " },      // exact, although its core would also be trimmed
        { "  ·  ", "  ·  " },               // core without a pair
        { "Analog", "Analog" },
        { "", "" },
        { "   ", "   " },
        { "rensa", "rensa" },               // case counts
        { "Ångra", "Undo" },
        { "Angra", "Angra" },               // diacritics count
        { "001  Bas Tjock", "001  Bas Tjock" }, // a sound-list item
        { "OSC A", "OSC A" },
        { "FILTERRYTM", "FILTER RHYTHM" },
        { "MOD-MATRIS", "MOD MATRIX" },
        { "K\xc3\xb6r", "Choir" },        // the wavetable name
    };
    // Each case runs through both the const char* and the String overload.
    for (const auto& c : cases)
    {
        EXPECT_EQ(::translate(c.swedish), utf8(c.english)) << c.swedish;
        EXPECT_EQ(::translate(utf8(c.swedish)), utf8(c.english)) << c.swedish;
    }
    EXPECT_EQ(::translate(static_cast<const char*>(nullptr)), juce::String());
}

TEST(Translate, EveryPairTranslatesToItsEnglishText)
{
    LanguageScope scope(true, true);
    for (const auto& pair : translationPairs)
        EXPECT_EQ(::translate(pair.swedish), utf8(pair.english)) << pair.swedish;
}

TEST(TranslateComponentTree, TranslatesButtonsLabelsTooltipsAndNestedChildren)
{
    juce::Component root;
    juce::TextButton button("Rensa");
    button.setTooltip("Tar bort all modulation");
    juce::Component group;
    juce::Label label({}, "Eko");
    juce::Label untouched({}, "Analog");
    root.addAndMakeVisible(button);
    root.addAndMakeVisible(group);
    group.addAndMakeVisible(label);
    group.addAndMakeVisible(untouched);

    {
        LanguageScope swedish(true, false);
        translateComponentTree(root);
        EXPECT_EQ(button.getButtonText(), "Rensa");
    }

    LanguageScope english(true, true);
    translateComponentTree(root);
    EXPECT_EQ(button.getButtonText(), "Clear");
    EXPECT_EQ(button.getTooltip(), "Removes all modulation");
    EXPECT_EQ(label.getText(), "Echo");
    EXPECT_EQ(untouched.getText(), "Analog");

    // The English results are not Swedish keys, so a second pass finds no match and leaves them as
    // they are.
    translateComponentTree(root); // English texts stay as they are
    EXPECT_EQ(button.getButtonText(), "Clear");
}

TEST(TranslateComponentTree, ComboBoxKeepsSelectionWithoutRunningOnChange)
{
    juce::ComboBox box;
    box.addItem("BAS", 1);
    box.addItem("LEAD", 2);
    box.addItem("MATTA", 4);
    box.setTextWhenNothingSelected("Ingen");
    // dontSendNotification keeps this setup from counting as a change.
    box.setSelectedId(4, juce::dontSendNotification);
    int changes = 0;
    box.onChange = [&] { ++changes; };

    LanguageScope english(true, true);
    translateComponentTree(box);

    EXPECT_EQ(box.getItemText(0), "BASS");
    EXPECT_EQ(box.getItemText(1), "LEAD");
    EXPECT_EQ(box.getItemText(2), "PAD");
    EXPECT_EQ(box.getTextWhenNothingSelected(), "None");
    // Item ids stay as they were, so the selection by id 4 survives and only its shown text
    // changes.
    EXPECT_EQ(box.getSelectedId(), 4);
    EXPECT_EQ(box.getText(), "PAD");
    // ComboBox change notifications can arrive asynchronously, so pending messages are delivered
    // before the count is checked.
    pumpPendingMessages();
    EXPECT_EQ(changes, 0);
}
