#include "EditorTestSupport.h"
#include "Panel.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// A panel without controls of its own that keeps the content area it was given.
struct BarePanel : Panel
{
    using Panel::Panel;
    // Stores the area so tests can compare it with the expected content rectangle.
    void layout(juce::Rectangle<int> area) override { laidOut = area; }
    juce::Rectangle<int> laidOut;
};

struct PanelFixture : ::testing::Test
{
    // Holds the parameters that the dice change. content is the component handed to each panel.
    VelmoranProcessor processor;
    juce::Component content;
};
} // namespace

TEST_F(PanelFixture, SectionDieRollsOnlyItsOwnFaceAndItsOwnSection)
{
    BarePanel osc(content, processor, "OSC A", oscASection);
    BarePanel fx(content, processor, "FX", effectSection);
    EXPECT_EQ(osc.sectionDie.getParentComponent(), &osc);
    EXPECT_EQ(osc.sectionDie.text, "");
    EXPECT_EQ(osc.sectionDie.getTooltip(), juce::String::fromUTF8("Slumpa den här delen"));

    const juce::StringArray oscIds = sectionParameterIds(oscASection);
    // Maps the ID of every parameter that has one to its raw value, so two snapshots show which
    // parameters a roll moved.
    const auto values = [this] {
        std::map<juce::String, float> all;
        for (auto* p : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(p))
                all[withId->paramID] = processor.getParameterRaw(withId->paramID);
        return all;
    };
    const auto before = values();
    bool sawAnotherFace = false;
    // A die starts on face 5, as fx's untouched die shows. Seeing any other face in 12 rolls shows
    // the roll happened.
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
    // Every parameter that changed must be in oscASection, and at least one must have changed.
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
    BarePanel env(content, processor, "ENV", noSection);
    EXPECT_EQ(env.sectionDie.getParentComponent(), nullptr);
    EXPECT_EQ(env.getNumChildComponents(), 0);
    EXPECT_FALSE(env.sectionDie.onClick);
}

TEST_F(PanelFixture, PlacesTheDieAndHandsOutTheContentArea)
{
    const struct
    {
        SoundSection section;
        int contentTop, width, height;
        juce::Rectangle<int> die, area;
    } cases[] = {
        { oscASection, 36, 300, 200, { 266, 7, 22, 22 }, { 12, 36, 276, 164 } },
        { routeSection, 34, 300, 200, { 266, 7, 22, 22 }, { 12, 34, 276, 166 } },
        { noSection, 36, 300, 200, {}, { 12, 36, 276, 164 } },
        { effectSection, 36, 20, 30, { -14, 7, 22, 22 }, { 12, 36, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        BarePanel panel(content, processor, "X", c.section, c.contentTop);
        panel.setSize(c.width, c.height);
        EXPECT_EQ(panel.sectionDie.getBounds(), c.die) << c.section;
        EXPECT_EQ(panel.laidOut, c.area) << c.section;
    }
}

TEST_F(PanelFixture, ClickRepaintsTheWholeContent)
{
    // Gives content a visible area for the spy to check coverage against.
    content.setBounds(0, 0, 200, 100);
    content.setVisible(true);
    BarePanel osc(content, processor, "OSC A", oscASection);
    auto& spy = RepaintSpy::on(content);
    osc.sectionDie.onClick();
    EXPECT_TRUE(spy.covered(content.getLocalBounds()));
}

TEST(PanelFrame, TitleAndSubtitleAreDrawnOnlyWhereTheyBelong)
{
    // Draws the frame on the background into a 200 x 60 image. pixelsNotOf then counts pixels that
    // differ from the panel colour in the title and subtitle zones.
    const auto render = [](const juce::String& title, const juce::String& subtitle) {
        juce::Image image(juce::Image::ARGB, 200, 60, true);
        juce::Graphics g(image);
        g.fillAll(palette::background);
        drawPanelFrame(g, { 0, 0, 200, 60 }, title, subtitle);
        return image;
    };
    const juce::Rectangle<int> titleArea(12, 8, 80, 16), subtitleArea(120, 8, 68, 16);

    // An empty title suppresses the subtitle too, yet the frame is still drawn, as the left-edge
    // pixel at (0, 30) shows.
    const auto bare = render({}, "sub");
    EXPECT_EQ(pixelsNotOf(bare, palette::panel, titleArea), 0);
    EXPECT_EQ(pixelsNotOf(bare, palette::panel, subtitleArea), 0) << "no subtitle without a title";
    EXPECT_TRUE(bare.getPixelAt(0, 30) == palette::frame || bare.getPixelAt(0, 30).getAlpha() > 0);

    const auto both = render("FILTER", "sub");
    EXPECT_GT(pixelsNotOf(both, palette::panel, titleArea), 20);
    EXPECT_GT(pixelsNotOf(both, palette::panel, subtitleArea), 5);
}
