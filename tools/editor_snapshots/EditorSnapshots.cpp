// Renders the whole editor to PNG files, in Swedish and in English, at the largest scale and
// near the smallest, so that its look can be checked by eye. Needs a display (Xvfb will do).
//
//   velmoran_editor_snapshots [output folder]

#include "LanguageSetting.h"
#include "VelmoranContent.h"
#include "VelmoranEditor.h"
#include "VelmoranProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <iostream>
#include <memory>

namespace
{
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream(image, out);
}

// Opens an editor at a scale in a language, lets its timer run once and renders it.
bool snapshot(const juce::File& folder, bool english, float scale, bool withAboutCard)
{
    storeLanguage(english);
    VelmoranProcessor processor;
    processor.uiScale = scale;
    std::unique_ptr<VelmoranEditor> editor(dynamic_cast<VelmoranEditor*>(processor.createEditor()));
    editor->content->timerCallback();
    if (withAboutCard)
    {
        editor->content->aboutOverlay.setVisible(true);
        editor->content->aboutOverlay.toFront(false);
    }

    const juce::String name = juce::String("editor_") + (english ? "en" : "sv") + "_"
                              + juce::String(juce::roundToInt(scale * 100.0f)) + (withAboutCard ? "_about" : "")
                              + ".png";
    const auto file = folder.getChildFile(name);
    const auto image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    const bool ok = writePng(image, file);
    std::cout << (ok ? "wrote " : "failed ") << file.getFullPathName() << " (" << image.getWidth() << " x "
              << image.getHeight() << ")" << std::endl;
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    XSetErrorHandler(ignoreXError);
    juce::ScopedJuceInitialiser_GUI juceInit;

    const juce::File folder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile(argv[1])
                                       : juce::File(VELMORAN_SNAPSHOT_FOLDER);
    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << std::endl;
        return 1;
    }

    // Keep the user's own language choice out of it.
    const juce::TemporaryFile scratch;
    redirectSettingsFile(scratch.getFile().getChildFile("GLIMTVERKET.settings"));

    bool ok = true;
    for (const bool english : { false, true })
    {
        for (const float scale : { 1.0f, 0.6f })
            ok = snapshot(folder, english, scale, false) && ok;
        ok = snapshot(folder, english, 1.0f, true) && ok;
    }

    scratch.getFile().deleteRecursively();
    return ok ? 0 : 1;
}
