/*
 * Finds, reads and writes the settings file that holds the language choice, and decides between
 * English and Swedish. A stored value wins; only without one is the system language asked.
 * resolveLanguage writes the result into the state that translate reads.
 */
#include "LanguageSetting.h"

#include "LocaleName.h"
#include "TextLookup.h"

namespace
{
const char* const languageKey = "sprak";

// A function-local static; an empty File means no redirect is in force.
juce::File& redirectedSettingsFile()
{
    static juce::File file;
    return file;
}

juce::String orEnglish(const juce::String& name)
{
    // An empty name becomes "en", so it can never match "sv".
    return name.isEmpty() ? juce::String("en") : name;
}
} // namespace

juce::PropertiesFile::Options makeSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "GLIMTVERKET";
    options.folderName = "Zemblatt";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // The delay only affects changes left to be saved later; storeLanguage saves explicitly.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File settingsFile()
{
    if (redirectedSettingsFile() != juce::File())
        return redirectedSettingsFile();

    const auto options = makeSettingsOptions();
#if JUCE_LINUX || JUCE_BSD
    // JUCE would put the folder straight into the home directory; keep it with the other settings,
    // in $XDG_CONFIG_HOME when that names an absolute path (a relative one is to be ignored), which
    // JUCE itself does not read.
    const auto xdgConfigHome = juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {});
    const auto folder = juce::File::isAbsolutePath(xdgConfigHome)
                            ? juce::File(xdgConfigHome)
                            : juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
    return folder.getChildFile(options.folderName).getChildFile(options.applicationName + options.filenameSuffix);
#else
    return options.getDefaultFile();
#endif
}

void redirectSettingsFile(const juce::File& file)
{
    redirectedSettingsFile() = file;
}

juce::String readStoredLanguage()
{
    // Each call opens the file afresh, so a value another editor stored is seen.
    juce::PropertiesFile settings(settingsFile(), makeSettingsOptions());
    return settings.getValue(languageKey, {});
}

bool storeLanguage(bool english)
{
    juce::PropertiesFile settings(settingsFile(), makeSettingsOptions());
    settings.setValue(languageKey, english ? "en" : "sv");
    // saveIfNeeded returns false when the write fails.
    const bool saved = settings.saveIfNeeded();
    // A failed save leaves the file marked as changed; don't let the destructor retry it.
    settings.setNeedsToBeSaved(false);
    return saved;
}

bool systemLanguageIsSwedish(const juce::String& localeLanguage, const juce::String& displayLanguage)
{
    // Example: "sv_SE" matches; "en-US" or an empty name does not.
    return orEnglish(localeLanguage).startsWithIgnoreCase("sv") || orEnglish(displayLanguage).startsWithIgnoreCase("sv");
}

bool systemLanguageIsSwedish()
{
    return systemLanguageIsSwedish(userLocaleLanguageName(), displayLanguageName());
}

bool chooseEnglish(const juce::String& storedLanguage, const std::function<bool()>& systemIsSwedish)
{
    // Any stored value other than exactly "en" gives Swedish, "sv" and "de" alike.
    if (storedLanguage.isNotEmpty())
        return storedLanguage == "en";
    return !systemIsSwedish();
}

void resolveLanguage()
{
    // The lambda delays the system query, so it only runs when nothing is stored.
    englishSelected() = chooseEnglish(readStoredLanguage(), [] { return systemLanguageIsSwedish(); });
    // Set after englishSelected, because englishActive needs both before translate acts.
    languageResolved = true;
}
