#pragma once

#include "EditorTestSupport.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

#include <map>

// Stands in for the editor's content: carries the look-and-feel.
struct ContentStandIn : juce::Component
{
    ContentStandIn() { setLookAndFeel(&lnf); }
    ~ContentStandIn() override { setLookAndFeel(nullptr); }

    VelLnF lnf;
};

// A section panel in a stand-in content at the design size, at its place in the window.
template <class PanelType>
struct SectionPanelFixture : ::testing::Test
{
    explicit SectionPanelFixture(juce::Rectangle<int> bounds)
    {
        content.setSize(1280, 820);
        content.addChildComponent(panel);
        panel.setBounds(bounds);
    }

    VelmoranProcessor processor;
    ContentStandIn content;
    PanelType panel { content, processor };
};

// Every parameter's plain value by ID.
inline std::map<juce::String, float> parameterValues(VelmoranProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter))
            values[withId->paramID] = processor.getParameterRaw(withId->paramID);
    return values;
}

// A child's expected place in its panel at the design size.
struct ExpectedBounds
{
    const juce::Component* child;
    juce::Rectangle<int> bounds;
    const char* what;
};

inline void expectBounds(std::initializer_list<ExpectedBounds> table)
{
    for (const auto& row : table)
        EXPECT_EQ(row.child->getBounds(), row.bounds) << row.what;
}

// No two visible children overlap and none reaches beyond the panel.
inline void expectTidyChildren(const juce::Component& panel)
{
    const int count = panel.getNumChildComponents();
    for (int i = 0; i < count; ++i)
    {
        const auto* a = panel.getChildComponent(i);
        if (!a->isVisible())
            continue;
        EXPECT_TRUE(panel.getLocalBounds().contains(a->getBounds())) << "child " << i << " " << a->getBounds().toString();
        EXPECT_FALSE(a->getBounds().isEmpty()) << "child " << i;
        for (int j = i + 1; j < count; ++j)
        {
            const auto* b = panel.getChildComponent(j);
            if (!b->isVisible())
                continue;
            EXPECT_FALSE(a->getBounds().intersects(b->getBounds()))
                << "children " << i << " and " << j << ": " << a->getBounds().toString() << " / "
                << b->getBounds().toString();
        }
    }
}
