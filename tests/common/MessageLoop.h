#pragma once

#include "JuceCompat.h"

#include <juce_events/juce_events.h>

#include <memory>

// Runs the message loop for a while, so that timers and asynchronous callbacks get their chance.
inline void pumpMessages(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (!juceCompat::dispatchNextMessage(true))
            juce::Thread::sleep(1);
}

// Runs the message loop until the condition holds; false if it still does not after the
// deadline. Posted clicks, deferred rebuilds and timers are waited for this way, never for a
// fixed time: a loaded machine may keep the message thread from running for a long while.
template <typename Condition>
bool pumpMessagesUntil(Condition&& condition, int maxMilliseconds = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMilliseconds;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        if (!juceCompat::dispatchNextMessage(true))
            juce::Thread::sleep(1);
    }
    return true;
}

// Numbers the message loop's passes over the timers: a message posted from inside a pass runs
// after it, so until then every timer callback that calls `enter` belongs to one pass. The
// message may outlive the log, so it holds the flag it clears.
struct PassLog
{
    int enter()
    {
        if (!*open)
        {
            *open = true;
            ++pass;
            juce::MessageManager::callAsync([flag = open] { *flag = false; });
        }
        return pass;
    }

    int pass = 0;
    std::shared_ptr<bool> open = std::make_shared<bool>(false);
};
