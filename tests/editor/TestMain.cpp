#include "LanguageSetting.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
// JUCE installs an X error handler only in standalone programs; without one, Xlib ends the
// process on the first error a bare X server reports (for example a missing window-manager atom).
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

// JUCE's message manager must exist for components, parameters and timers. The settings file
// points into a scratch folder for the whole run, so no test can reach the user's own file.
int main(int argc, char** argv)
{
    XSetErrorHandler(ignoreXError);
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::TemporaryFile scratch;
    redirectSettingsFile(scratch.getFile().getChildFile("GLIMTVERKET.settings"));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    scratch.getFile().deleteRecursively();
    return result;
}
