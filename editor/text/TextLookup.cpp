/*
 * Turns Swedish interface texts into English through a map built once from translationPairs, and
 * only while a language has been resolved and English was chosen. translate handles single
 * strings, keeping any whitespace padding. translateComponentTree walks a component and its
 * descendants and re-sets their visible texts through translate.
 */
#include "TextLookup.h"

#include "TranslationTable.h"

#include <string>
#include <unordered_map>

bool languageResolved = false;

bool& englishSelected()
{
    // A function-local static, so every editor in the process shares one choice.
    static bool selected = false;
    return selected;
}

namespace
{
using TranslationMap = std::unordered_map<std::string, const char*>;

// Swedish UTF-8 bytes to English; compared byte for byte.
TranslationMap buildTranslationTable()
{
    TranslationMap map;
    map.reserve(translationPairCount);
    for (const auto& pair : translationPairs)
        map.emplace(pair.swedish, pair.english);
    return map;
}

const TranslationMap& translationMap()
{
    // Built once, on first use.
    static const TranslationMap map = buildTranslationTable();
    return map;
}

const char* findEnglish(const juce::String& swedish)
{
    const auto& map = translationMap();
    // The key is the UTF-8 form, compared byte for byte.
    const auto it = map.find(swedish.toStdString());
    return it == map.end() ? nullptr : it->second;
}

bool englishActive()
{
    return languageResolved && englishSelected();
}

void translateComboBox(juce::ComboBox& box)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        box.changeItemText(box.getItemId(i), ::translate(box.getItemText(i)));

    box.setTextWhenNothingSelected(::translate(box.getTextWhenNothingSelected()));
    box.setTextWhenNoChoicesAvailable(::translate(box.getTextWhenNoChoicesAvailable()));
    // Selects the item whose text now matches, silently: no onChange runs.
    box.setText(::translate(box.getText()), juce::dontSendNotification);
}

void translateOne(juce::Component& component)
{
    // The checks are independent, so a component of several kinds, such as a button that also has
    // a tooltip, gets each of them.
    if (auto* button = dynamic_cast<juce::Button*>(&component))
        button->setButtonText(::translate(button->getButtonText()));

    if (auto* label = dynamic_cast<juce::Label*>(&component))
        label->setText(::translate(label->getText()), juce::dontSendNotification);

    if (auto* box = dynamic_cast<juce::ComboBox*>(&component))
        translateComboBox(*box);

    if (auto* tooltipClient = dynamic_cast<juce::SettableTooltipClient*>(&component))
        tooltipClient->setTooltip(::translate(tooltipClient->getTooltip()));
}

void translateTree(juce::Component& component)
{
    // Pre-order: the parent is translated before its children.
    translateOne(component);
    for (int i = 0; i < component.getNumChildComponents(); ++i)
        translateTree(*component.getChildComponent(i));
}
} // namespace

juce::String translate(const juce::String& text)
{
    // Empty text is returned at once and never looked up.
    if (!englishActive() || text.isEmpty())
        return text;

    if (const char* english = findEnglish(text))
        return juce::String::fromUTF8(english);

    // Example: "  X " is not in the map, so its core "X" is tried; when that is found, the result
    // is "  " + English + " ".
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || trimmed == text)
        return text;

    const char* english = findEnglish(trimmed);
    if (english == nullptr)
        return text;

    // trimmed is text without its outer whitespace, so its first occurrence starts right after the
    // leading padding.
    const int start = text.indexOf(trimmed);
    return text.substring(0, start) + juce::String::fromUTF8(english) + text.substring(start + trimmed.length());
}

juce::String translate(const char* utf8)
{
    return ::translate(utf8 == nullptr ? juce::String() : juce::String::fromUTF8(utf8));
}

void translateComponentTree(juce::Component& component)
{
    // In Swedish mode the texts are already right, so the walk is skipped.
    if (englishActive())
        translateTree(component);
}
