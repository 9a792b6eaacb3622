#include "LanguageSetting.h"
#include "XErrors.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// JUCE's message manager must exist for components, parameters and timers. The settings file
// points into a scratch folder for the whole run, so no test can reach the user's own file.
int main(int argc, char** argv)
{
    ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::TemporaryFile scratch;
    redirectSettingsFile(scratch.getFile().getChildFile("GLIMTVERKET.settings"));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    scratch.getFile().deleteRecursively();
    return result;
}
