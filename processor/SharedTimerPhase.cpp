/*
 * Keeps one process-wide registry of timers under a mutex. join queues a timer as waiting; ticked
 * moves every waiting timer onto the phase once a timer entitled to set it ticks; leave drops a
 * timer from both lists.
 */
#include "SharedTimerPhase.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
struct Members
{
    std::mutex lock;
    std::vector<juce::Timer*> waiting;
    std::vector<juce::Timer*> onPhase;
};

Members& members()
{
    static Members m;
    return m;
}

bool contains(const std::vector<juce::Timer*>& timers, const juce::Timer* timer)
{
    return std::find(timers.begin(), timers.end(), timer) != timers.end();
}

void remove(std::vector<juce::Timer*>& timers, const juce::Timer* timer)
{
    timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
}
} // namespace

void SharedTimerPhase::join(juce::Timer& timer)
{
    auto& m = members();
    const std::scoped_lock lock(m.lock);
    m.waiting.push_back(&timer);
}

void SharedTimerPhase::leave(juce::Timer& timer)
{
    auto& m = members();
    const std::scoped_lock lock(m.lock);
    remove(m.waiting, &timer);
    remove(m.onPhase, &timer);
}

void SharedTimerPhase::ticked(juce::Timer& timer)
{
    auto& m = members();
    const std::scoped_lock lock(m.lock);
    if (m.waiting.empty())
        return;
    // This tick sets the phase if this timer is already on it, or if none is on it and this timer
    // is itself waiting; otherwise nothing moves.
    const bool setsPhase = contains(m.onPhase, &timer) || (m.onPhase.empty() && contains(m.waiting, &timer));
    if (!setsPhase)
        return;

    for (auto* newcomer : m.waiting)
    {
        // The ticking timer is not restarted, since its countdown was just reset.
        if (newcomer != &timer)
            newcomer->startTimer(newcomer->getTimerInterval());
        m.onPhase.push_back(newcomer);
    }
    m.waiting.clear();
}
