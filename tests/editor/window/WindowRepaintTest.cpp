#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct PaintCounter : juce::Component
{
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::black);
        ++paints;
    }

    int paints = 0;
};
} // namespace

// A window lets its vblank timer rest once nothing is left to paint and its back buffer has gone
// (three seconds after the last paint); a repaint after such a still spell, and each one of a
// run that follows, still reaches the screen.
TEST(WindowRepaint, RepaintsAfterAStillSpellReachTheScreen)
{
    PaintCounter window;
    window.setSize(200, 100);
    window.addToDesktop(0);
    window.setVisible(true);
    ASSERT_TRUE(pumpMessagesUntil([&] { return window.paints > 0; }));

    pumpMessages(3500);
    for (int i = 0; i < 5; ++i)
    {
        const int before = window.paints;
        window.repaint();
        EXPECT_TRUE(pumpMessagesUntil([&] { return window.paints > before; }, 5000)) << "repaint " << i;
    }
}
