#pragma once

#include <juce_events/juce_events.h>

// Keeps the timers of the processors in this process on one phase. JUCE serves every timer that
// is due in one pass of the message loop, so timers on one phase cost one wake-up per period
// however many instances run; on phases of their own each costs its own.
//
// A timer joins once it runs and leaves before it stops. A newcomer is restarted from inside
// the tick of a timer already on the phase: JUCE has just set that timer's countdown to its
// interval, and the restart gives the newcomer the same, so from then on both come due in the
// same pass. When none is on the phase yet, the first newcomer to tick sets it. All timers that
// join must share one interval.
class SharedTimerPhase
{
public:
    static void join(juce::Timer& timer);
    static void leave(juce::Timer& timer);
    // Called from the timer's callback; brings the newcomers over when this tick sets the phase.
    static void ticked(juce::Timer& timer);
};
