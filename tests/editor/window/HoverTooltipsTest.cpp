#include "EditorTestSupport.h"
#include "HoverTooltips.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr int delayMs = 50;
constexpr int restMs = delayMs + HoverTooltips::showingMarginMs;
constexpr int holdMs = 1500;

// An area with a button in it, the left part of a window on the desktop, so that real mouse
// input can be fed to it.
struct HoverArea : ::testing::Test
{
    HoverArea()
    {
        host.addAndMakeVisible(area);
        area.addAndMakeVisible(button);
        button.setTooltip("tip");
        button.setBounds(10, 10, 80, 30);
        area.setBounds(0, 0, 200, 100);
        host.setBounds(100, 100, 300, 100);
        host.addToDesktop(0);
        host.setVisible(true);
        mouse = std::make_unique<MouseFeed>(*host.getPeer());
    }
    ~HoverArea() override
    {
        tooltips.reset();
        host.removeFromDesktop();
    }

    // Milliseconds from `start` until the window goes; -1 if it stays five seconds longer than
    // it may.
    int millisecondsUntilClosed(juce::uint32 start)
    {
        if (!pumpMessagesUntil([this] { return tooltips->window() == nullptr; }, restMs + holdMs + 5000))
            return -1;
        return static_cast<int>(juce::Time::getMillisecondCounter() - start);
    }

    juce::Component host;
    juce::Component area;
    juce::TextButton button;
    std::unique_ptr<MouseFeed> mouse;
    std::unique_ptr<HoverTooltips> tooltips = std::make_unique<HoverTooltips>(area, area, delayMs, holdMs);
};
} // namespace

// Under a resting mouse the window goes once a due tip would have shown, or after showing one
// for the hold; the next move brings it back. (A hovered control's tip shows only in the
// foreground process, which tests running side by side on one display cannot count on; a tip
// shown by hand stands in for it.)
TEST_F(HoverArea, WindowRestsWithTheMouseAndHoldsAShownTip)
{
    auto start = juce::Time::getMillisecondCounter();
    mouse->send({ 150.0f, 70.0f }, false); // beside the button, where no tip is due
    ASSERT_NE(tooltips->window(), nullptr);
    const int withoutTip = millisecondsUntilClosed(start);
    EXPECT_GE(withoutTip, restMs);
    EXPECT_LT(withoutTip, restMs + holdMs);

    start = juce::Time::getMillisecondCounter();
    mouse->send({ 50.0f, 25.0f }, false);
    ASSERT_NE(tooltips->window(), nullptr);
    tooltips->window()->displayTip(button.getScreenBounds().getCentre(), "tip");
    EXPECT_GE(millisecondsUntilClosed(start), restMs + holdMs);
}

// Moving among the area's children keeps the window; moving beside the area, still in the same
// window, removes it.
TEST_F(HoverArea, WindowGoesWhenTheMouseLeavesTheArea)
{
    mouse->send({ 150.0f, 70.0f }, false);
    auto* window = tooltips->window();
    ASSERT_NE(window, nullptr);
    mouse->send({ 50.0f, 25.0f }, false);
    EXPECT_EQ(tooltips->window(), window);
    mouse->send({ 250.0f, 50.0f }, false);
    EXPECT_EQ(tooltips->window(), nullptr);
}
