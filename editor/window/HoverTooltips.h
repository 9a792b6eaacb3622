#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A tooltip window that exists only while the mouse is over an area, a component with all its
// children, and has moved there lately: JUCE's window asks the windowing system where the mouse
// is on every tick of its timer, so with the mouse elsewhere, or resting, nothing runs.
//
// The window comes with the mouse's first move over the area and goes when the mouse leaves it,
// or when the mouse has rested for the tip's delay and showingMarginMs more with no tip showing
// (none is due where it rests), or for `holdMs` more with one showing. It lives in `parent` and
// hears the area's mouse presses and wheel turns rather than the whole desktop's, which would
// keep the desktop asking for the mouse's position too.
class HoverTooltips : private juce::MouseListener, private juce::Timer
{
public:
    HoverTooltips(juce::Component& area, juce::Component& parent, int delayMs, int holdMs);
    ~HoverTooltips() override;

    // The window while it exists, else null.
    juce::TooltipWindow* window() const { return tooltips.get(); }

    // Beyond the delay, time for the window's 123 ms timer to notice that a tip is due.
    static constexpr int showingMarginMs = 500;

private:
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void timerCallback() override;

    // The mouse moved over the area: the window is wanted until it rests.
    void moved();
    void open();
    void close();

    juce::Component& area;
    juce::Component& parent;
    const int delayMs;
    const int restMs; // a tip due under a resting mouse shows within this
    const int holdMs;
    juce::uint32 lastMove = 0;
    std::unique_ptr<juce::TooltipWindow> tooltips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HoverTooltips)
};
