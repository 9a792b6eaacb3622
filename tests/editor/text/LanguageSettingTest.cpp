/*
 * Tests how the editor's language is found: reading the POSIX locale variables, matching a Swedish
 * system language, choosing between a stored value and the system, and storing that choice in a
 * JUCE properties XML file. The SettingsFileTest fixture points the settings file into a scratch
 * folder. Afterwards it restores the old path and clears the resolved-language flags, so tests do
 * not see each other's state. EnvironmentScope sets or unsets one variable for a block and then
 * puts back its earlier value, or unsets it if it had none.
 */
#include "EditorTestSupport.h"
#include "LanguageSetting.h"
#include "LocaleName.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>

namespace
{
// Points the settings file into a fresh scratch folder for one test.
class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only yields an unused name, and the directory is made from it. The file
        // sits in a subfolder that is not created, so tests can check that storing makes it.
        folder = juce::File::createTempFile("velmoran-settings");
        ASSERT_TRUE(folder.createDirectory());
        file = folder.getChildFile("Zemblatt").getChildFile("GLIMTVERKET.settings");
        previous = settingsFile();
        redirectSettingsFile(file);
    }

    void TearDown() override
    {
        redirectSettingsFile(previous);
        folder.deleteRecursively();
        // Resolution state is global, so both flags are cleared for the next test.
        languageResolved = false;
        englishSelected() = false;
    }

    void writeRaw(const juce::String& content)
    {
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        ASSERT_TRUE(file.replaceWithText(content));
    }

    void storeRawValue(const juce::String& value)
    {
        // Writing through PropertiesFile with the same options stores any raw string under the
        // key, including values storeLanguage never writes.
        juce::PropertiesFile settings(file, makeSettingsOptions());
        settings.setValue("sprak", value);
        ASSERT_TRUE(settings.saveIfNeeded());
    }

    juce::File folder, file, previous;
};

// Sets an environment variable for one scope and restores it afterwards.
class EnvironmentScope
{
public:
    EnvironmentScope(const char* variable, const char* value) : name(variable)
    {
        // The old value is kept in an optional so that an unset variable, which getenv reports as
        // null, is restored as unset rather than as empty.
        if (const char* old = std::getenv(variable))
            previous = std::string(old);
        if (value == nullptr)
            unsetenv(variable);
        else
            setenv(variable, value, 1);
    }
    ~EnvironmentScope()
    {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    // Only the pointer is kept, so the name string must outlive the scope; every use here passes a
    // literal.
    const char* name;
    std::optional<std::string> previous;
};
} // namespace

TEST(LocaleName, FirstReadablePosixValueGivesTheLanguage)
{
    const struct
    {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    } cases[] = {
        { "sv_SE.UTF-8", "en_GB.UTF-8", "de_DE", "sv" },
        { "", "sv_FI.UTF-8", "en_US", "sv" },
        { "C", "POSIX", "sv_SE", "sv" },        // the C locale is no language: fall through
        { "C.UTF-8", "", "de_DE.UTF-8@euro", "de" },
        { "", "", "en_US.UTF-8", "en" },
        { "", "", "", "en" },
        { "C", "C", "C", "en" },
        { "nb", "", "", "nb" },                 // a bare language name
    };
    // Empty values and C or POSIX locales, including C.UTF-8, are skipped. The first other value
    // gives its language, cut before the territory, codeset or modifier, and English is the
    // fallback.
    for (const auto& c : cases)
        EXPECT_EQ(languageFromPosixLocale(c.lcAll, c.lcMessages, c.lang), c.expected)
            << c.lcAll << " / " << c.lcMessages << " / " << c.lang;
}

TEST(LocaleName, ReadsTheProcessEnvironment)
{
    // LC_ALL is C and LC_MESSAGES is unset, so LANG alone decides; each inner block restores LANG
    // on leaving.
    EnvironmentScope all("LC_ALL", "C");
    EnvironmentScope messages("LC_MESSAGES", nullptr);
    {
        EnvironmentScope lang("LANG", "sv_SE.UTF-8");
        EXPECT_EQ(userLocaleLanguageName(), "sv");
    }
    {
        EnvironmentScope lang("LANG", nullptr);
        EXPECT_EQ(userLocaleLanguageName(), "en");
    }
}

TEST(LocaleName, AskingTheDisplayLanguageLeavesTheProcessLocale)
{
    EnvironmentScope all("LC_ALL", "C.UTF-8");
    // setlocale with a null locale only queries, so the before and after values can be compared.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    EXPECT_TRUE(displayLanguageName().isNotEmpty());
    // The result is ignored; only the call's effect on the process locale is checked.
    systemLanguageIsSwedish();
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
}

TEST(SystemLanguage, SwedishWhenTheLocaleOrElseTheDisplayLanguageStartsWithSv)
{
    const struct
    {
        const char* locale;
        const char* display;
        bool swedish;
    } cases[] = {
        { "sv", "en-US", true },  { "SV", "", true },     { "en", "sv-SE", true },
        { "en", "en-GB", false }, { "", "", false },      { "fi", "Swedish-Sweden", false },
    };
    // The locale check ignores case. The display name must start with the code sv, so a
    // spelled-out language name does not count.
    for (const auto& c : cases)
        EXPECT_EQ(systemLanguageIsSwedish(c.locale, c.display), c.swedish) << c.locale << " / " << c.display;
}

TEST(LanguageChoice, StoredValueDecidesUnlessEmpty)
{
    const auto swedishSystem = [] { return true; };
    const auto englishSystem = [] { return false; };
    const auto unasked = []() -> bool {
        ADD_FAILURE() << "the system language is asked only when nothing is stored";
        return false;
    };

    // Only the exact stored text en selects English. Any other non-empty value selects Swedish
    // without asking the system, and only an empty value defers to it.
    EXPECT_TRUE(chooseEnglish("en", unasked));
    EXPECT_FALSE(chooseEnglish("sv", unasked));
    EXPECT_FALSE(chooseEnglish("EN", unasked));
    EXPECT_FALSE(chooseEnglish(" en", unasked));
    EXPECT_FALSE(chooseEnglish("fr", unasked));
    EXPECT_FALSE(chooseEnglish("", swedishSystem));
    EXPECT_TRUE(chooseEnglish("", englishSystem));
}

// Without a redirect the choice goes to Zemblatt/GLIMTVERKET.settings as a properties XML file
// holding the one key: in $XDG_CONFIG_HOME when that names an absolute path (JUCE alone would not
// look there), else in ~/.config.
TEST(SettingsFile, UserFileIsAnXmlFileInTheConfigFolder)
{
    const auto home = juce::File::createTempFile("velmoran-home");
    ASSERT_TRUE(home.createDirectory());
    const auto xdgFolder = home.getChildFile("xdg");
    const auto xdgPath = xdgFolder.getFullPathName();
    const struct
    {
        const char* xdgConfigHome;
        juce::File folder;
    } cases[] = {
        { nullptr, home.getChildFile(".config") },
        { "", home.getChildFile(".config") },
        { "relative/config", home.getChildFile(".config") },
        { xdgPath.toRawUTF8(), xdgFolder },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xdgConfigHome == nullptr ? "XDG_CONFIG_HOME unset" : c.xdgConfigHome);
        const auto expected = c.folder.getChildFile("Zemblatt").getChildFile("GLIMTVERKET.settings");
        // The first three cases share one path, so the file is deleted first to make sure each
        // case writes its own.
        expected.deleteFile();
        bool stored = false;
        juce::String readBack;
        {
            EnvironmentScope homeScope("HOME", home.getFullPathName().toRawUTF8());
            EnvironmentScope xdgScope("XDG_CONFIG_HOME", c.xdgConfigHome);
            const auto previous = settingsFile();
            // An empty File removes the redirect, so settingsFile reports the default location
            // computed from HOME and XDG_CONFIG_HOME.
            redirectSettingsFile({});
            EXPECT_EQ(settingsFile(), expected);
            stored = storeLanguage(true);
            readBack = readStoredLanguage();
            // The redirect is restored inside the block, before the environment scopes put back
            // HOME and XDG_CONFIG_HOME.
            redirectSettingsFile(previous);
        }

        EXPECT_TRUE(stored);
        EXPECT_EQ(readBack, "en");
        const auto xml = juce::parseXML(expected);
        ASSERT_NE(xml, nullptr) << "no XML file at " << expected.getFullPathName();
        EXPECT_TRUE(xml->hasTagName("PROPERTIES"));
        EXPECT_EQ(xml->getNumChildElements(), 1);
        const auto* value = xml->getChildByAttribute("name", "sprak");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->getStringAttribute("val"), "en");
    }
    home.deleteRecursively();
}

TEST_F(SettingsFileTest, StoredChoiceIsReadBackAndCreatesTheFolder)
{
    EXPECT_EQ(readStoredLanguage(), "");
    EXPECT_FALSE(file.exists()); // reading writes nothing

    ASSERT_TRUE(storeLanguage(true));
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(readStoredLanguage(), "en");
    // resolveLanguage reads the stored value and sets both global flags from it.
    resolveLanguage();
    EXPECT_TRUE(languageResolved);
    EXPECT_TRUE(englishSelected());

    ASSERT_TRUE(storeLanguage(false));
    EXPECT_EQ(readStoredLanguage(), "sv");
    resolveLanguage();
    EXPECT_FALSE(englishSelected());
}

TEST_F(SettingsFileTest, StoredValueOverridesTheSystemLanguage)
{
    EnvironmentScope all("LC_ALL", "sv_SE.UTF-8");
    storeRawValue("en");
    resolveLanguage();
    EXPECT_TRUE(englishSelected());

    // Matching is exact, so En is not en.
    storeRawValue("En");
    resolveLanguage();
    EXPECT_FALSE(englishSelected());
}

TEST_F(SettingsFileTest, WithoutAStoredValueTheLocaleDecides)
{
    // With LC_MESSAGES and LANG unset, LC_ALL alone decides the system language in the blocks
    // below.
    EnvironmentScope messages("LC_MESSAGES", nullptr);
    EnvironmentScope lang("LANG", nullptr);
    {
        EnvironmentScope all("LC_ALL", "sv_SE.UTF-8");
        resolveLanguage();
        EXPECT_TRUE(languageResolved);
        EXPECT_FALSE(englishSelected());
    }
    {
        EnvironmentScope all("LC_ALL", "en_GB.UTF-8");
        storeRawValue(""); // an empty value counts as none
        resolveLanguage();
        EXPECT_TRUE(englishSelected());
    }
}

TEST_F(SettingsFileTest, MalformedOrUnreadableFileReadsAsNothingStored)
{
    const char* contents[] = { "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"sprak\" val",
                               "not a settings file at all", "", "<OTHER><VALUE name=\"sprak\" val=\"en\"/></OTHER>" };
    for (const auto* content : contents)
    {
        writeRaw(content);
        EXPECT_EQ(readStoredLanguage(), "") << content;
    }

    // A folder where the file should be: nothing to read, nothing can be written.
    ASSERT_TRUE(file.deleteFile());
    ASSERT_TRUE(file.createDirectory());
    EXPECT_EQ(readStoredLanguage(), "");
    EXPECT_FALSE(storeLanguage(true));
    EXPECT_TRUE(file.isDirectory());
}

TEST_F(SettingsFileTest, FailedSaveIsReportedAndHarmless)
{
    // The settings folder cannot be created because a plain file has its name.
    ASSERT_TRUE(file.getParentDirectory().replaceWithText("in the way"));
    EXPECT_FALSE(storeLanguage(true));
    EXPECT_EQ(readStoredLanguage(), "");
    // The blocking file keeps its text, so the failed save wrote nothing over it.
    EXPECT_EQ(file.getParentDirectory().loadFileAsString(), "in the way");
}

TEST_F(SettingsFileTest, HandWrittenFileIsReadByItsExactKey)
{
    const std::pair<const char*, const char*> cases[] = {
        { "sprak", "en" }, { "SPRAK", "" }, { "Sprak", "" }, { "språk", "" }
    };
    for (const auto& [key, expected] : cases)
    {
        // The key goes through fromUTF8 because one case holds a non-ASCII character; only the
        // exact lowercase ASCII key reads back.
        writeRaw("<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"" + juce::String::fromUTF8(key)
                 + "\" val=\"en\"/>\n</PROPERTIES>\n");
        EXPECT_EQ(readStoredLanguage(), expected) << key;
    }
}
