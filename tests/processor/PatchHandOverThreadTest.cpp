#include "AllocationCounter.h"
#include "ParameterBridge.h"
#include "ProcessorInternals.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

namespace
{
// Linear 0-1 parameters: a plain value survives the normalised round trip exactly.
const char* const counterIds[] = { "sub",  "noise", "drive", "keytrack", "warmth", "magi", "mac1",  "mac2",
                                   "mac3", "mac4",  "aPos",  "bPos",     "dist",   "chorus", "revSize" };

// Every field written from one counter value; 0-999 in thousandths.
float encode(int counter)
{
    return static_cast<float>(counter % 1000) / 1000.0f;
}

int decode(float v)
{
    return static_cast<int>(std::lround(v * 1000.0f));
}

// Every field from one counter value, written as one whole change of the sound.
void writeCounter(VelmoranProcessor& proc, int counter)
{
    const float v = encode(counter);
    ParameterValues values;
    for (const char* id : counterIds)
        values.emplace_back(id, v);

    // The number of used slots, their destination and amount follow the counter as well.
    const int c = counter % 1000;
    for (int slot = 1; slot <= 16; ++slot)
    {
        const juce::String id = "m" + juce::String(slot);
        values.emplace_back(id + "Src", slot <= c % 17 ? 1.0f + static_cast<float>(slot) : 0.0f);
        values.emplace_back(id + "Dst", static_cast<float>(c % modDest::count));
        values.emplace_back(id + "Amt", v);
    }
    proc.applyEdit(values);
}

// Holds the writer inside one write of a change until the audio thread has rendered on.
struct StallingListener : juce::AudioProcessorParameter::Listener
{
    std::atomic<bool> armed { false };
    std::atomic<bool> stalled { false };
    std::function<void()> stall;

    void parameterValueChanged(int, float) override
    {
        if (armed.exchange(false))
        {
            stall();
            stalled = true;
        }
    }
    void parameterGestureChanged(int, bool) override {}
};

// True when every field of the patch carries the same counter.
bool wholeSnapshot(const Patch& p)
{
    const float v = p.sub;
    const float fields[] = { p.sub,       p.noise,     p.drive,     p.keytrack,  p.warmth,   p.magi,
                             p.macros[0], p.macros[1], p.macros[2], p.macros[3], p.oscA.pos, p.oscB.pos,
                             p.dist,      p.chorus,    p.revSize };
    for (float f : fields)
        if (f != v)
            return false;

    const int c = decode(v);
    if (static_cast<int>(p.routes.size()) != c % 17)
        return false;
    for (size_t i = 0; i < p.routes.size(); ++i)
    {
        const auto& r = p.routes[i];
        if (r.source != static_cast<int>(i) + 1 || r.destination != c % modDest::count
            || std::abs(r.amount - v) > 1e-6f)
            return false;
    }
    return true;
}
}

// The message thread makes whole changes of the sound while the audio thread renders.
TEST(PatchHandOverThreads, TheAudioThreadOnlyEverTakesWholeSnapshotsAndNeverWaits)
{
    VelmoranProcessor proc;
    constexpr int blockSize = 64;
    proc.prepareToPlay(48000.0, blockSize);
    // The audio thread starts from a counter snapshot too, not from the defaults.
    writeCounter(proc, 0);

    std::atomic<bool> stop { false };
    std::atomic<int> blocksDone { 0 };
    std::atomic<int> torn { 0 };
    std::atomic<int> takeovers { 0 };
    std::atomic<std::size_t> allocations { 0 };
    std::vector<double> durations;
    durations.reserve(1'000'000);

    // The first block takes that snapshot before the message thread writes on.
    juce::MidiBuffer notes;
    notes.addEvent(juce::MidiMessage::noteOn(1, 48, (juce::uint8) 100), 0);
    notes.addEvent(juce::MidiMessage::noteOn(1, 55, (juce::uint8) 100), 7);
    {
        juce::AudioBuffer<float> first(2, blockSize);
        proc.processBlock(first, notes);
    }
    ASSERT_TRUE(wholeSnapshot(internals(proc).audioPatch));

    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer none;
        float lastSub = internals(proc).audioPatch.sub;

        alloccount::Scope scope;
        while (!stop.load())
        {
            const auto t0 = std::chrono::steady_clock::now();
            proc.processBlock(buffer, none);
            const auto t1 = std::chrono::steady_clock::now();
            if (durations.size() < durations.capacity())
                durations.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());

            if (!wholeSnapshot(internals(proc).audioPatch))
                ++torn;
            if (internals(proc).audioPatch.sub != lastSub)
            {
                ++takeovers;
                lastSub = internals(proc).audioPatch.sub;
            }
            ++blocksDone;
            // Paced like a device callback, so snapshots pile up between blocks.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        allocations = scope.allocations();
    });

    // Once, a slow listener holds the writer in the middle of a change, as a host that is slow to
    // hear of a write would: the audio thread keeps rendering the whole sound it has.
    bool audioRanWhileStalled = false;
    StallingListener listener;
    listener.stall = [&] {
        const int before = blocksDone.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (blocksDone.load() < before + 20 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        audioRanWhileStalled = blocksDone.load() >= before + 20;
    };
    auto* stallingParameter = proc.parameterTree().getParameter("mac2");
    stallingParameter->addListener(&listener);

    const auto start = std::chrono::steady_clock::now();
    int counter = 1;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
    {
        if (!listener.stalled.load() && std::chrono::steady_clock::now() - start > std::chrono::seconds(1))
            listener.armed = true;
        writeCounter(proc, counter++);
    }
    stop = true;
    audio.join();
    stallingParameter->removeListener(&listener);

    EXPECT_TRUE(listener.stalled.load());
    EXPECT_TRUE(audioRanWhileStalled);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(takeovers.load(), 10);
    EXPECT_EQ(allocations.load(), 0u);
    ASSERT_FALSE(durations.empty());

    std::vector<double>& sorted = durations;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double p999 = sorted[sorted.size() * 999 / 1000];
    const double longest = sorted.back();
    std::cout << "hand-over: " << counter - 1 << " snapshots sent, " << takeovers.load() << " taken over in "
              << blocksDone.load() << " blocks; processBlock median " << median << " us, 99.9 % " << p999
              << " us, longest " << longest << " us, ratio " << longest / std::max(median, 1e-3) << std::endl;
}
