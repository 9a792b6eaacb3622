#include "MessageLoop.h"
#include "ProcessorInternals.h"
#include "ProcessorTestSupport.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Every tick of the processors under test, with the message loop's pass over the timers that
// served it.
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
        message = passes.enter();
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

    PassLog passes;
    int message = 0;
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

// Runs the message loop until a pass has served each of the running processors once; false if
// none has before the deadline.
bool runMessagesUntilTogether(const TickLog& log, const std::multiset<int>& running)
{
    const int from = log.message;
    return pumpMessagesUntil([&] {
        const auto byMessage = log.tickersByMessage(from);
        return !byMessage.empty() && byMessage.rbegin()->second == running;
    }, 5000);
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
    pumpMessages(100);

    auto second = std::make_unique<LoggedProcessor>(log, 1);
    pumpMessages(30);
    auto third = std::make_unique<LoggedProcessor>(log, 2);
    ASSERT_TRUE(runMessagesUntilTogether(log, { 0, 1, 2 }));
    int from = log.message;
    pumpMessages(400);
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
    pumpMessages(100);
    const auto next = std::find_if(log.ticks.begin(), log.ticks.end(), [from](const auto& t) { return t.message > from; });
    ASSERT_NE(next, log.ticks.end());
    for (auto t = next; t != log.ticks.end() && t->message == next->message; ++t)
        EXPECT_EQ(t->drive, drive) << "processor " << t->processor;

    first.reset();
    auto fourth = std::make_unique<LoggedProcessor>(log, 3);
    ASSERT_TRUE(runMessagesUntilTogether(log, { 1, 2, 3 }));
    from = log.message;
    pumpMessages(300);
    expectOneMessagePerTick(log, from, { 1, 2, 3 });
}
