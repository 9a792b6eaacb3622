// The message loop serves JUCE's timers only with the JUCE patch that makes it do so.
#if VELMORAN_JUCE_PATCH_MESSAGE_LOOP_TIMER

#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Records when it ran, on which thread and, given a pass log, in which pass of the loop.
struct LoggedTimer : juce::Timer
{
    explicit LoggedTimer(PassLog* l = nullptr) : log(l) {}
    ~LoggedTimer() override { stopTimer(); }

    void timerCallback() override
    {
        if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
            offMessageThread = true;
        if (log != nullptr)
            passes.insert(log->enter());
        times.push_back(juce::Time::getMillisecondCounterHiRes());
    }

    PassLog* const log;
    std::set<int> passes;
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
    LoggedTimer timer;
    std::thread([&] { timer.startTimer(10); }).join();
    ASSERT_TRUE(pumpMessagesUntil([&] { return timer.times.size() >= 20; }));
    EXPECT_FALSE(timer.offMessageThread);
    EXPECT_FALSE(processHasThreadNamed("JUCE Timer"));

    // Ten periods take 100 ms, give or take late ticks on a busy machine; a clock that lost
    // the fractions or fired early would drift well outside.
    const double tenPeriods = timer.times.back() - timer.times[timer.times.size() - 11];
    EXPECT_GE(tenPeriods, 95.0);
    EXPECT_LE(tenPeriods, 160.0);

    std::thread([&] { timer.stopTimer(); }).join();
    const auto ticksWhenStopped = timer.times.size();
    pumpMessages(60);
    EXPECT_EQ(timer.times.size(), ticksWhenStopped);
}

// A host thread keeps restarting a timer while the message loop takes the timers over from the
// thread that created them: the loop must still serve them. Run as its own process (ctest runs
// each test so), this is the moment the loop is set up; the ThreadSanitizer build checks that
// the hand-over is free of data races.
TEST(MessageLoopTimer, TimersStartedFromAnotherThreadWhileTheLoopTakesOverAreServed)
{
    LoggedTimer first;
    LoggedTimer restarted;
    std::atomic<bool> served { false };
    std::thread host([&] {
        first.startTimer(10);
        for (int i = 0; !served; ++i)
            restarted.startTimer(5000 + (i & 1));
    });
    EXPECT_TRUE(pumpMessagesUntil([&] { return !first.times.empty(); }));
    served = true;
    host.join();
    EXPECT_FALSE(first.offMessageThread);
}

// A timer's first period counts from the moment it is started, however long the loop has
// waited before: with no timer at all, or with one far from due.
TEST(MessageLoopTimer, AFirstPeriodCountsFromTheStart)
{
    for (const int waitingPeriod : { 0, 5000 })
    {
        SCOPED_TRACE(waitingPeriod);
        LoggedTimer warmUp;
        warmUp.startTimer(5);
        ASSERT_TRUE(pumpMessagesUntil([&] { return !warmUp.times.empty(); }));
        warmUp.stopTimer();

        LoggedTimer waiting;
        if (waitingPeriod > 0)
            waiting.startTimer(waitingPeriod);
        pumpMessages(400);

        LoggedTimer timer;
        const double start = juce::Time::getMillisecondCounterHiRes();
        timer.startTimer(500);
        ASSERT_TRUE(pumpMessagesUntil([&] { return !timer.times.empty(); }));
        EXPECT_GE(timer.times.front() - start, 490.0);
    }
}

// A timer whose period is shortened, or one started while a long one waits, is served at its
// own moment, not at the one the loop was waiting for.
TEST(MessageLoopTimer, NewAndShortenedTimersWakeTheWaitingLoop)
{
    LoggedTimer waiting;
    waiting.startTimer(5000);
    pumpMessages(30);

    LoggedTimer added;
    const double start = juce::Time::getMillisecondCounterHiRes();
    std::thread([&] { added.startTimer(20); }).join();
    ASSERT_TRUE(pumpMessagesUntil([&] { return !added.times.empty(); }));
    EXPECT_LT(added.times.front() - start, 1000.0);

    const double shortened = juce::Time::getMillisecondCounterHiRes();
    waiting.startTimer(20);
    ASSERT_TRUE(pumpMessagesUntil([&] { return !waiting.times.empty(); }));
    EXPECT_LT(waiting.times.front() - shortened, 1000.0);
}

// A slow timer waits a little for a fast one instead of waking the loop on its own, and is late
// by no more than a fraction of its period.
TEST(MessageLoopTimer, SlowTimersShareTheWakeUpOfAFastOne)
{
    PassLog log;
    LoggedTimer fast(&log);
    LoggedTimer slow(&log);
    fast.startTimer(16);
    pumpMessages(7);
    slow.startTimer(200);
    ASSERT_TRUE(pumpMessagesUntil([&] { return slow.times.size() >= 6; }));

    for (const int pass : slow.passes)
        EXPECT_EQ(fast.passes.count(pass), 1u) << "pass " << pass;

    std::vector<double> intervals;
    for (size_t i = 1; i < slow.times.size(); ++i)
        intervals.push_back(slow.times[i] - slow.times[i - 1]);
    std::sort(intervals.begin(), intervals.end());
    EXPECT_GE(intervals[intervals.size() / 2], 199.0);
    EXPECT_LE(intervals[intervals.size() / 2], 240.0);
}

#endif
