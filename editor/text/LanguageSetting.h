#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

// Options of the small settings file in which the language choice is remembered.
juce::PropertiesFile::Options makeSettingsOptions();

// Where the settings file lives: Zemblatt/GLIMTVERKET.settings in the user's application-data
// directory (on Linux $XDG_CONFIG_HOME when it is an absolute path, else ~/.config), unless
// redirected.
juce::File settingsFile();

// Redirects the settings file, for tests; an empty File returns to the user's file.
void redirectSettingsFile(const juce::File& file);

// The stored "sprak" value; empty when the file, the key or the value is missing or unreadable.
juce::String readStoredLanguage();

// Stores "en" or "sv" at once. False when the file could not be written; the caller goes on.
bool storeLanguage(bool english);

// True when the user's locale, or else the preferred display language, is Swedish.
bool systemLanguageIsSwedish();

// The same rule on given names; an empty name counts as "en".
bool systemLanguageIsSwedish(const juce::String& localeLanguage, const juce::String& displayLanguage);

// English for a stored "en" exactly; Swedish for any other stored value; with nothing stored,
// English unless the system language is Swedish (asked only then).
bool chooseEnglish(const juce::String& storedLanguage, const std::function<bool()>& systemIsSwedish);

// Chooses the language as an editor does when it opens and marks it resolved.
void resolveLanguage();
