#include "ProcessorInternals.h"
#include "ProcessorTestSupport.h"
#include "VelmoranProcessor.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's own step of the message loop, so the processors' timers run here.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Every tick of the processors under test, with the message of JUCE's timer thread that served
// it: ticks in one message came due in one pass of the timer thread.
struct TickLog
{
    struct Tick
    {
        int processor;
        int message;
        double ms;
        float drive;  // what the audio thread plays after the tick
    };

    void record(int processor, float drive)
    {
        // A message posted from inside a message runs after it: until then, ticks share one.
        if (!messageOpen)
        {
            messageOpen = true;
            ++message;
            juce::MessageManager::callAsync([this] { messageOpen = false; });
        }
        ticks.push_back({ processor, message, juce::Time::getMillisecondCounterHiRes(), drive });
    }

    // The processors that ticked in each message after `from`.
    std::map<int, std::multiset<int>> tickersByMessage(int from) const
    {
        std::map<int, std::multiset<int>> byMessage;
        for (const auto& t : ticks)
            if (t.message > from)
                byMessage[t.message].insert(t.processor);
        return byMessage;
    }

    int message = 0;
    bool messageOpen = false;
    std::vector<Tick> ticks;
};

class LoggedProcessor : public VelmoranProcessor
{
public:
    LoggedProcessor(TickLog& l, int i) : log(l), id(i) { prepareToPlay(48000.0, 64); }

    void timerCallback() override
    {
        VelmoranProcessor::timerCallback();
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer midi;
        processBlock(buffer, midi);
        log.record(id, internals(*this).audioPatch.drive);
    }

private:
    TickLog& log;
    const int id;
};

void runMessagesFor(double ms)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Runs the message loop until a message has served each of the running processors once; false
// if none has before the deadline.
bool runMessagesUntilTogether(const TickLog& log, const std::multiset<int>& running)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + 5000.0;
    const int from = log.message;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        runMessagesFor(1.0);
        const auto byMessage = log.tickersByMessage(from);
        if (!byMessage.empty() && byMessage.rbegin()->second == running)
            return true;
    }
    return false;
}

// Every message after `from` serves each running processor once.
void expectOneMessagePerTick(const TickLog& log, int from, const std::multiset<int>& running)
{
    const auto byMessage = log.tickersByMessage(from);
    ASSERT_GT(byMessage.size(), 3u);
    for (const auto& [message, tickers] : byMessage)
        EXPECT_EQ(tickers, running) << "message " << message;
}

double medianIntervalMs(const TickLog& log, int processor, int from)
{
    std::vector<double> times;
    for (const auto& t : log.ticks)
        if (t.processor == processor && t.message > from)
            times.push_back(t.ms);
    std::vector<double> intervals;
    for (size_t i = 1; i < times.size(); ++i)
        intervals.push_back(times[i] - times[i - 1]);
    if (intervals.empty())
        return 0.0;
    std::nth_element(intervals.begin(), intervals.begin() + static_cast<long>(intervals.size() / 2), intervals.end());
    return intervals[intervals.size() / 2];
}
} // namespace

// Processors created apart come onto the phase of those already running and are then served by
// one message per period; each still ticks every 16 ms, and a change the host makes between two
// ticks reaches each audio thread at the next. When the processor that set the phase goes, the
// others keep it and a newcomer joins them.
TEST(SharedTimerPhase, ProcessorsCreatedApartTickInOneMessageEveryPeriod)
{
    TickLog log;
    auto first = std::make_unique<LoggedProcessor>(log, 0);
    runMessagesFor(100.0);

    auto second = std::make_unique<LoggedProcessor>(log, 1);
    runMessagesFor(30.0);
    auto third = std::make_unique<LoggedProcessor>(log, 2);
    ASSERT_TRUE(runMessagesUntilTogether(log, { 0, 1, 2 }));
    int from = log.message;
    runMessagesFor(400.0);
    expectOneMessagePerTick(log, from, { 0, 1, 2 });
    for (int processor : { 0, 1, 2 })
    {
        // 16 ms, give or take a late tick on a busy machine; a restart that stretched the
        // period would show twice that.
        const double interval = medianIntervalMs(log, processor, from);
        EXPECT_GE(interval, 15.0) << processor;
        EXPECT_LE(interval, 28.0) << processor;
    }

    constexpr float drive = 0.37f;
    for (const auto& t : log.ticks)
        ASSERT_NE(t.drive, drive);
    from = log.message;
    std::thread host([&] {
        for (auto* p : { first.get(), second.get(), third.get() })
            setAsHost(*p, "drive", drive);
    });
    host.join();
    runMessagesFor(100.0);
    const auto next = std::find_if(log.ticks.begin(), log.ticks.end(), [from](const auto& t) { return t.message > from; });
    ASSERT_NE(next, log.ticks.end());
    for (auto t = next; t != log.ticks.end() && t->message == next->message; ++t)
        EXPECT_EQ(t->drive, drive) << "processor " << t->processor;

    first.reset();
    auto fourth = std::make_unique<LoggedProcessor>(log, 3);
    ASSERT_TRUE(runMessagesUntilTogether(log, { 1, 2, 3 }));
    from = log.message;
    runMessagesFor(300.0);
    expectOneMessagePerTick(log, from, { 1, 2, 3 });
}
