// Renders the whole editor to PNG files, in Swedish and in English, at the largest scale and
// near the smallest, and each section panel alone at twice its size, so that their look can be
// checked by eye. Needs a display (Xvfb will do).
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
    bool ok = false;
    {
        juce::FileOutputStream out(file);
        juce::PNGImageFormat png;
        ok = out.openedOk() && png.writeImageToStream(image, out);
    }
    std::cout << (ok ? "wrote " : "failed ") << file.getFullPathName() << " (" << image.getWidth() << " x "
              << image.getHeight() << ")" << std::endl;
    return ok;
}

// Each section panel of the content alone at twice its size; the LFO panel once per LFO.
bool snapshotPanels(const juce::File& folder, VelmoranContent& content, const juce::String& language)
{
    bool ok = true;
    const auto write = [&](juce::Component& panel, const juce::String& name) {
        const auto image = panel.createComponentSnapshot(panel.getLocalBounds(), true, 2.0f);
        ok = writePng(image, folder.getChildFile("panel_" + name + "_" + language + ".png")) && ok;
    };
    const std::pair<juce::Component*, const char*> panels[] = {
        { &content.oscPanelA, "osc_a" }, { &content.oscPanelB, "osc_b" }, { &content.filterPanel, "filter" },
        { &content.rytmPanel, "rytm" },  { &content.modPanel, "mod" },    { &content.envPanel, "env" },
        { &content.fxPanel, "fx" },
    };
    for (const auto& [panel, name] : panels)
        write(*panel, name);
    for (int lfo = 0; lfo < 4; ++lfo)
    {
        content.lfoPanel.selectLfo(lfo);
        content.lfoPanel.refresh();
        write(content.lfoPanel, "lfo" + juce::String(lfo + 1));
    }
    return ok;
}

// Opens an editor at a scale in a language, lets its timer run once and renders it.
bool snapshot(const juce::File& folder, bool english, float scale, bool withAboutCard)
{
    storeLanguage(english);
    VelmoranProcessor processor;
    processor.setEditorScale(scale);
    std::unique_ptr<VelmoranEditor> editor(dynamic_cast<VelmoranEditor*>(processor.createEditor()));
    editor->content->timerCallback();
    if (withAboutCard)
    {
        editor->content->aboutOverlay.setVisible(true);
        editor->content->aboutOverlay.toFront(false);
    }

    const juce::String language = english ? "en" : "sv";
    const juce::String name = "editor_" + language + "_" + juce::String(juce::roundToInt(scale * 100.0f))
                              + (withAboutCard ? "_about" : "") + ".png";
    const auto image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    bool ok = writePng(image, folder.getChildFile(name));
    if (scale == 1.0f && !withAboutCard)
        ok = snapshotPanels(folder, *editor->content, language) && ok;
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
