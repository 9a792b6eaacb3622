#pragma once

#include <juce_core/juce_core.h>

// ISO 639 name of the user's locale ("sv", "en", ...), or "en" when it cannot be read.
// On Linux and other POSIX systems it comes from LC_ALL, then LC_MESSAGES, then LANG;
// elsewhere from the operating system through JUCE.
juce::String userLocaleLanguageName();

// The language part of the first readable of three POSIX locale values, in the order
// given; "C", "POSIX" and empty values are unreadable. "en" when none is readable.
juce::String languageFromPosixLocale(const juce::String& lcAll, const juce::String& lcMessages,
                                     const juce::String& lang);

// JUCE's first preferred user-interface language, or "en" when it cannot be read. Leaves the
// process's C locale as it was (JUCE's Linux query would switch it to the environment's).
juce::String displayLanguageName();
