#include "EnvPanel.h"
#include "FilterPanel.h"
#include "FxPanel.h"
#include "OscPanel.h"
#include "PanelTestSupport.h"
#include "VelmoranLookAndFeel.h"

#include <memory>

namespace
{
// The panels at their places and sizes in the content.
struct Placement
{
    const char* name;
    std::function<std::unique_ptr<Panel>(juce::Component&, VelmoranProcessor&)> make;
    int width, height;
};

const Placement placements[] = {
    { "osc-a", [](auto& c, auto& p) { return std::make_unique<OscPanel>(c, p, 0); }, 444, 300 },
    { "osc-b", [](auto& c, auto& p) { return std::make_unique<OscPanel>(c, p, 1); }, 444, 300 },
    { "filter", [](auto& c, auto& p) { return std::make_unique<FilterPanel>(c, p); }, 352, 300 },
    { "env", [](auto& c, auto& p) { return std::make_unique<EnvPanel>(c, p); }, 330, 240 },
    { "fx", [](auto& c, auto& p) { return std::make_unique<FxPanel>(c, p); }, 270, 240 },
};
} // namespace

// Every control lies inside its panel and no two of them overlap.
TEST(PanelLayout, ControlsNeitherOverlapNorLeaveThePanel)
{
    VelmoranProcessor processor;
    for (const auto& placement : placements)
    {
        SCOPED_TRACE(placement.name);
        juce::Component content;
        auto panel = placement.make(content, processor);
        panel->setBounds(0, 0, placement.width, placement.height);

        juce::Array<juce::Component*> shown;
        for (auto* child : panel->getChildren())
            if (child->isVisible())
                shown.add(child);
        ASSERT_GT(shown.size(), 5);

        for (int i = 0; i < shown.size(); ++i)
        {
            const auto bounds = shown[i]->getBounds();
            EXPECT_FALSE(bounds.isEmpty()) << i;
            EXPECT_TRUE(panel->getLocalBounds().contains(bounds)) << i << " " << bounds.toString();
            for (int j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(bounds.intersects(shown[j]->getBounds()))
                    << bounds.toString() << " overlaps " << shown[j]->getBounds().toString();
        }
    }
}

// With VELMORAN_PANEL_SNAPSHOTS naming a folder, writes each panel there as PNG, in Swedish and
// in English, for a look by eye.
TEST(PanelLayout, SnapshotsForALookByEye)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable("VELMORAN_PANEL_SNAPSHOTS", {});
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELMORAN_PANEL_SNAPSHOTS to a folder to write the snapshots";

    const juce::File dir(folder);
    ASSERT_TRUE(dir.createDirectory());
    VelmoranProcessor processor;
    VelLnF lnf;
    for (const bool english : { false, true })
    {
        LanguageScope language(english, english);
        for (const auto& placement : placements)
        {
            juce::Component content;
            content.setLookAndFeel(&lnf);
            content.setBounds(0, 0, placement.width, placement.height);
            {
                auto panel = placement.make(content, processor);
                content.addAndMakeVisible(*panel);
                panel->setBounds(content.getLocalBounds());
                translateComponentTree(*panel);
                panel->refresh();

                const auto image = renderComponent(content, palette::background);
                const auto file = dir.getChildFile(juce::String(placement.name) + (english ? "-en" : "-sv") + ".png");
                file.deleteFile();
                juce::FileOutputStream out(file);
                ASSERT_TRUE(out.openedOk());
                EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
            }
            content.setLookAndFeel(nullptr);
        }
    }
}
