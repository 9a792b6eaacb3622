/*
 * Creates a TooltipWindow on the mouse's first move over the watched area and destroys it when the
 * mouse leaves or rests long enough. Every mouse event over the area funnels into moved, which
 * opens the window and stamps the time. The timer then re-arms itself until the rest reaches
 * restMs, or restMs plus holdMs while a tip is visible.
 */
#include "HoverTooltips.h"

HoverTooltips::HoverTooltips(juce::Component& a, juce::Component& p, int delay, int hold)
    : area(a), parent(p), delayMs(delay), restMs(delay + showingMarginMs), holdMs(hold)
{
    // Children are included. When the mouse already sits over the area, moved runs at once, so
    // tips work without waiting for an enter event.
    area.addMouseListener(this, true);
    if (area.isMouseOver(true))
        moved();
}

HoverTooltips::~HoverTooltips()
{
    close();
    area.removeMouseListener(this);
}

void HoverTooltips::mouseEnter(const juce::MouseEvent&)
{
    moved();
}

void HoverTooltips::mouseMove(const juce::MouseEvent&)
{
    moved();
}

void HoverTooltips::mouseDrag(const juce::MouseEvent&)
{
    moved();
}

void HoverTooltips::mouseUp(const juce::MouseEvent&)
{
    moved();
}

void HoverTooltips::mouseExit(const juce::MouseEvent& e)
{
    // The source already names the component the mouse went to: inside, the window stays.
    const juce::Component* under = e.source.getComponentUnderMouse();
    if (under != &area && !area.isParentOf(under))
        close();
}

void HoverTooltips::moved()
{
    open();
    lastMove = juce::Time::getMillisecondCounter();
    // Only an idle timer is started; later moves just refresh lastMove, from which timerCallback
    // measures the rest.
    if (!isTimerRunning())
        startTimer(restMs);
}

void HoverTooltips::timerCallback()
{
    // The timer runs only between open and close, so tooltips exists here. Example: delay 700
    // gives restMs 1200; with hold 3000, a tip showing and 1500 ms rested, it waits 4200 - 1500 =
    // 2700 ms more.
    const int rested = static_cast<int>(juce::Time::getMillisecondCounter() - lastMove);
    const int until = tooltips->isVisible() ? restMs + holdMs : restMs;
    if (rested < until)
        startTimer(until - rested);
    else
        close();
}

void HoverTooltips::open()
{
    if (tooltips != nullptr)
        return;
    tooltips = std::make_unique<juce::TooltipWindow>(&parent, delayMs);
    juce::Desktop::getInstance().removeGlobalMouseListener(tooltips.get());
    area.addMouseListener(tooltips.get(), true);
}

void HoverTooltips::close()
{
    // The timer stops before the window goes, so no later tick can read a destroyed window.
    stopTimer();
    if (tooltips == nullptr)
        return;
    area.removeMouseListener(tooltips.get());
    tooltips.reset();
}
