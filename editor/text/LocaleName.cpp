/*
 * Reads the user's language name, from POSIX environment variables on Linux and BSD, or through
 * JUCE elsewhere, with "en" as the fallback. On Linux, displayLanguageName also puts back the
 * process's C locale around JUCE's query.
 */
#include "LocaleName.h"

#include <clocale>
#include <cstdlib>
#include <string>

namespace
{
// "sv_SE.UTF-8@euro" -> "sv"; empty for the C locale or an empty value.
juce::String languagePart(const juce::String& localeValue)
{
    // The name ends at the first '_', '.' or '@': "en.UTF-8" gives "en".
    const auto language = localeValue.trim().initialSectionNotContaining("_.@");
    if (language == "C" || language == "POSIX")
        return {};
    return language;
}
} // namespace

juce::String languageFromPosixLocale(const juce::String& lcAll, const juce::String& lcMessages,
                                     const juce::String& lang)
{
    // Goes through them in POSIX precedence order; the first readable one wins even when a later
    // one differs.
    for (const auto* value : { &lcAll, &lcMessages, &lang })
    {
        const auto language = languagePart(*value);
        if (language.isNotEmpty())
            return language;
    }
    return "en";
}

juce::String userLocaleLanguageName()
{
#if JUCE_WINDOWS || JUCE_MAC || JUCE_IOS || JUCE_ANDROID
    const auto name = juce::SystemStats::getUserLanguage();
    // An empty answer from the system becomes "en".
    return name.isEmpty() ? juce::String("en") : name;
#else
    const auto environmentValue = [](const char* name) {
        const char* value = std::getenv(name);
        return value == nullptr ? juce::String() : juce::String::fromUTF8(value);
    };
    return languageFromPosixLocale(environmentValue("LC_ALL"), environmentValue("LC_MESSAGES"),
                                   environmentValue("LANG"));
#endif
}

juce::String displayLanguageName()
{
#if JUCE_LINUX || JUCE_BSD
    const char* current = std::setlocale(LC_ALL, nullptr);
    // The string setlocale returns may be overwritten by the next call, so a copy is kept to
    // restore from.
    const std::string saved = current == nullptr ? std::string("C") : std::string(current);
    const auto name = juce::SystemStats::getDisplayLanguage();
    // Puts back the locale that JUCE's query may have switched.
    std::setlocale(LC_ALL, saved.c_str());
#else
    const auto name = juce::SystemStats::getDisplayLanguage();
#endif
    return name.isEmpty() ? juce::String("en") : name;
}
