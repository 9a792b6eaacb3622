/*
 * Builds each editor panel at its content size and checks that every visible control has a
 * non-empty area, lies inside the panel and overlaps no other visible control. The placements
 * table pairs a factory with the width and height the panel gets. One processor serves every
 * panel, while each panel gets a fresh parent component.
 */
#include "EnvPanel.h"
#include "FilterPanel.h"
#include "FxPanel.h"
#include "OscPanel.h"
#include "PanelTestSupport.h"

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

// The two oscillator entries differ only in the index passed as the panel's third argument, so
// both oscillator panels are laid out.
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
        // More than five visible children are required, so a panel that builds or shows almost
        // nothing cannot pass the overlap checks trivially.
        ASSERT_GT(shown.size(), 5);

        for (int i = 0; i < shown.size(); ++i)
        {
            const auto bounds = shown[i]->getBounds();
            EXPECT_FALSE(bounds.isEmpty()) << i;
            EXPECT_TRUE(panel->getLocalBounds().contains(bounds)) << i << " " << bounds.toString();
            // Starting j at i + 1 checks each pair once; six controls make 15 checks.
            for (int j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(bounds.intersects(shown[j]->getBounds()))
                    << bounds.toString() << " overlaps " << shown[j]->getBounds().toString();
        }
    }
}
