#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's own step of the message loop, so the timers run here.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
void runMessagesFor(double ms)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Runs the message loop until `done` or five seconds have passed.
template <typename Done>
bool runMessagesUntil(Done done)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + 5000.0;
    while (!done() && juce::Time::getMillisecondCounterHiRes() < end)
        runMessagesFor(1.0);
    return done();
}

struct CountingTimer : juce::Timer
{
    ~CountingTimer() override { stopTimer(); }

    void timerCallback() override
    {
        if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
            offMessageThread = true;
        times.push_back(juce::Time::getMillisecondCounterHiRes());
    }

    std::vector<double> times;
    std::atomic<bool> offMessageThread { false };
};

bool processHasThreadNamed(const std::string& name)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            return true;
    }
    return false;
}
} // namespace

// The message loop serves the timers itself: no timer thread runs, a timer started or stopped
// from another thread is served on the message thread, and periods are kept.
TEST(MessageLoopTimer, ServesTimersOnTheMessageThreadWithoutATimerThread)
{
    CountingTimer timer;
    std::thread([&] { timer.startTimer(10); }).join();
    ASSERT_TRUE(runMessagesUntil([&] { return timer.times.size() >= 20; }));
    EXPECT_FALSE(timer.offMessageThread);
    EXPECT_FALSE(processHasThreadNamed("JUCE Timer"));

    // Ten periods take 100 ms, give or take late ticks on a busy machine; a clock that lost
    // the fractions or fired early would drift well outside.
    const double tenPeriods = timer.times.back() - timer.times[timer.times.size() - 11];
    EXPECT_GE(tenPeriods, 95.0);
    EXPECT_LE(tenPeriods, 160.0);

    std::thread([&] { timer.stopTimer(); }).join();
    const auto ticksWhenStopped = timer.times.size();
    runMessagesFor(60.0);
    EXPECT_EQ(timer.times.size(), ticksWhenStopped);
}

// A timer whose period is shortened, or one started while a long one waits, is served at its
// own moment, not at the one the loop was waiting for.
TEST(MessageLoopTimer, NewAndShortenedTimersWakeTheWaitingLoop)
{
    CountingTimer waiting;
    waiting.startTimer(5000);
    runMessagesFor(30.0);

    CountingTimer added;
    const double start = juce::Time::getMillisecondCounterHiRes();
    std::thread([&] { added.startTimer(20); }).join();
    ASSERT_TRUE(runMessagesUntil([&] { return !added.times.empty(); }));
    EXPECT_LT(added.times.front() - start, 1000.0);

    const double shortened = juce::Time::getMillisecondCounterHiRes();
    waiting.startTimer(20);
    ASSERT_TRUE(runMessagesUntil([&] { return !waiting.times.empty(); }));
    EXPECT_LT(waiting.times.front() - shortened, 1000.0);
}
