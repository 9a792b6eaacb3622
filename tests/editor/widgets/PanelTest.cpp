#include "EditorTestSupport.h"
#include "Panel.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
struct PanelFixture : ::testing::Test
{
    VelmoranProcessor processor;
    juce::Component content;
};
} // namespace

TEST_F(PanelFixture, SectionDieRollsOnlyItsOwnFaceAndItsOwnSection)
{
    Panel osc(content, processor, "OSC A", oscASection);
    Panel fx(content, processor, "FX", effectSection);
    EXPECT_EQ(osc.sectionDie.getParentComponent(), &osc);
    EXPECT_EQ(osc.sectionDie.text, "");
    EXPECT_EQ(osc.sectionDie.getTooltip(), juce::String::fromUTF8("Slumpa den här delen"));

    const juce::StringArray oscIds = sectionParameterIds(oscASection);
    const auto values = [this] {
        std::map<juce::String, float> all;
        for (auto* p : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(p))
                all[withId->paramID] = processor.getParameterRaw(withId->paramID);
        return all;
    };
    const auto before = values();
    bool sawAnotherFace = false;
    for (int i = 0; i < 12; ++i)
    {
        osc.sectionDie.onClick();
        EXPECT_GE(osc.sectionDie.face, 1);
        EXPECT_LE(osc.sectionDie.face, 6);
        sawAnotherFace = sawAnotherFace || osc.sectionDie.face != 5;
    }
    EXPECT_TRUE(sawAnotherFace);
    EXPECT_EQ(fx.sectionDie.face, 5);

    int moved = 0;
    for (const auto& [id, value] : values())
        if (value != before.at(id))
        {
            EXPECT_TRUE(oscIds.contains(id)) << id << " lies outside the panel's section";
            ++moved;
        }
    EXPECT_GT(moved, 0);
}

TEST_F(PanelFixture, EnvelopePanelHasNoDie)
{
    Panel env(content, processor, "ENV", noSection);
    EXPECT_EQ(env.sectionDie.getParentComponent(), nullptr);
    EXPECT_EQ(env.getNumChildComponents(), 0);
    EXPECT_FALSE(env.sectionDie.onClick);
}

TEST_F(PanelFixture, ClickRepaintsTheWholeContent)
{
    content.setBounds(0, 0, 200, 100);
    content.setVisible(true);
    Panel osc(content, processor, "OSC A", oscASection);
    auto& spy = RepaintSpy::on(content);
    osc.sectionDie.onClick();
    EXPECT_TRUE(spy.covered(content.getLocalBounds()));
}

TEST(PanelFrame, TitleAndSubtitleAreDrawnOnlyWhereTheyBelong)
{
    const auto render = [](const juce::String& title, const juce::String& subtitle) {
        juce::Image image(juce::Image::ARGB, 200, 60, true);
        juce::Graphics g(image);
        g.fillAll(palette::background);
        drawPanelFrame(g, { 0, 0, 200, 60 }, title, subtitle);
        return image;
    };
    const juce::Rectangle<int> titleArea(12, 8, 80, 16), subtitleArea(120, 8, 68, 16);

    const auto bare = render({}, "sub");
    EXPECT_EQ(pixelsNotOf(bare, palette::panel, titleArea), 0);
    EXPECT_EQ(pixelsNotOf(bare, palette::panel, subtitleArea), 0) << "no subtitle without a title";
    EXPECT_TRUE(bare.getPixelAt(0, 30) == palette::frame || bare.getPixelAt(0, 30).getAlpha() > 0);

    const auto both = render("FILTER", "sub");
    EXPECT_GT(pixelsNotOf(both, palette::panel, titleArea), 20);
    EXPECT_GT(pixelsNotOf(both, palette::panel, subtitleArea), 5);
}
