#include "SoundVariation.h"
#include "StateBlock.h"
#include "ProcessorInternals.h"
#include "VelmoranProcessor.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace
{
// Whole states with a name of their own each ("Tillstånd 0", ...), their own index and scale
// and parameters drawn at random, as a host would hand them back.
std::vector<juce::MemoryBlock> distinctStates(int count)
{
    VelmoranProcessor source;
    juce::Random random(20240612);
    std::vector<juce::MemoryBlock> blocks;
    for (int k = 0; k < count; ++k)
    {
        for (auto* parameter : source.getParameters())
            parameter->setValueNotifyingHost(random.nextFloat());
        internals(source).presetName = juce::String::fromUTF8("Tillst\xc3\xa5nd ") + juce::String(k);
        internals(source).presetIndex = random.nextInt(1000);
        source.setEditorScale(0.6f + 0.05f * (float) (k % 8));
        blocks.emplace_back();
        source.getStateInformation(blocks.back());
    }
    return blocks;
}

// What the editor's timer reads, the way it reads it.
void pollAsTheEditorDoes(VelmoranProcessor& processor)
{
    float sum = (float) processor.loadCount() + (float) processor.currentPresetIndex() + processor.editorScale();
    sum += (float) processor.currentPresetName().length() + (processor.canUndo() ? 1.0f : 0.0f);
    for (int slot = 1; slot <= 16; ++slot)
        sum += processor.getParameterRaw("m" + juce::String(slot) + "Src");
    EXPECT_TRUE(std::isfinite(sum));
}

// Takes the mutex unless that takes longer than the given time (polled, as ThreadSanitizer does
// not follow timed waits for a mutex).
bool takeWithinSeconds(std::mutex& mutex, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!mutex.try_lock())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A host that guards its side of the parameters with a lock of its own: the first time it hears
// of a change, another of its threads takes that lock and saves the state under it, and the
// callback then waits for the lock as a host's performEdit would. Bounded waits turn a deadlock
// into a reported failure.
struct LockingHost : juce::AudioProcessorListener
{
    explicit LockingHost(VelmoranProcessor& p) : processor(p) {}

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { heard(); }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { heard(); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    void heard()
    {
        if (std::exchange(calledBack, true))
            return;
        std::promise<void> locked;
        auto lockTaken = locked.get_future();
        save = std::async(std::launch::async, [this, &locked] {
            const std::lock_guard<std::mutex> guard(hostLock);
            locked.set_value();
            processor.getStateInformation(savedMeanwhile);
        });
        lockTaken.wait();
        if (!takeWithinSeconds(hostLock, 5))
            return;  // the save is stuck behind a lock of ours: `saved` stays false
        hostLock.unlock();
        saved = save.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    }

    VelmoranProcessor& processor;
    std::mutex hostLock;
    std::future<void> save;
    juce::MemoryBlock savedMeanwhile;
    bool calledBack = false, saved = false;
};
} // namespace

// A host may save and restore the state on a thread of its own while the musician loads sounds,
// undoes and varies them. Every block saved meanwhile is a whole state (a block that names one of
// the host's states holds exactly that state's sound), and the last state the host writes is the
// one that stays.
TEST(StateThreads, HostStateCallsOnAnotherThreadNeverMixWithTheMusiciansActions)
{
    const auto written = distinctStates(6);
    std::vector<StoredState> writtenStates;
    for (const auto& block : written)
        writtenStates.push_back(*parseStateBlock(block.getData(), (int) block.getSize()));

    VelmoranProcessor processor;
    std::atomic<bool> musicianDone { false };
    std::vector<juce::MemoryBlock> saved;
    size_t lastWritten = 0;

    std::thread host([&] {
        for (size_t k = 0;; ++k)
        {
            const bool last = musicianDone.load();
            lastWritten = k % written.size();
            processor.setStateInformation(written[lastWritten].getData(), (int) written[lastWritten].getSize());
            saved.emplace_back();
            processor.getStateInformation(saved.back());
            if (last)
                break;
        }
    });

    juce::Random random(99);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (int step = 0; std::chrono::steady_clock::now() < end; ++step)
    {
        switch (step % 4)
        {
            case 0: processor.loadPreset(random.nextInt(1000)); break;
            case 1: processor.undo(); break;
            case 2: randomizeSound(processor, random.nextInt()); break;
            default: kickSound(processor, random.nextInt()); break;
        }
        pollAsTheEditorDoes(processor);
        while (juceCompat::dispatchNextMessage(true))
            pollAsTheEditorDoes(processor);
    }
    musicianDone = true;
    host.join();

    ASSERT_GT(saved.size(), 2u);
    int namedAfterAHostState = 0;
    for (const auto& block : saved)
    {
        const auto state = parseStateBlock(block.getData(), (int) block.getSize());
        ASSERT_TRUE(state.has_value());
        ASSERT_EQ(state->values.size(), (size_t) processor.getParameters().size());
        ASSERT_TRUE(state->name && state->index && state->uiScale);
        for (const auto& original : writtenStates)
        {
            if (*state->name != *original.name)
                continue;
            ++namedAfterAHostState;
            EXPECT_EQ(*state->index, *original.index);
            // Undo keeps the tempo, so a state brought back by undo may carry a later one.
            for (const auto& [id, value] : original.values)
            {
                if (id != "bpm")
                {
                    EXPECT_EQ(state->values.at(id), value) << id << " in a block named " << *state->name;
                }
            }
        }
    }
    EXPECT_GT(namedAfterAHostState, 0);

    for (int i = 0; i < 20; ++i)
        juceCompat::dispatchNextMessage(true);
    juce::MemoryBlock finalState;
    processor.getStateInformation(finalState);
    EXPECT_TRUE(finalState == written[lastWritten]);
}

// While the host hears of a change, it may save the state from another thread under a lock it
// also takes in its callbacks: no lock of ours is held then. A change that writes several values
// is saved whole, as it stands once written; a single write is saved before or after it.
TEST(StateThreads, TheHostIsNeverCalledUnderOurLock)
{
    VelmoranProcessor other;
    other.loadPreset(640);
    juce::MemoryBlock otherState;
    other.getStateInformation(otherState);

    VelmoranProcessor processor;
    const struct
    {
        const char* what;
        std::function<void()> prepare;
        std::function<void()> change;
        bool savedWhole;
    } cases[] = {
        { "a load", {}, [&] { processor.loadPreset(300); }, true },
        { "an edit", {}, [&] { kickSound(processor, 3); }, true },
        { "an undo", [&] { processor.loadPreset(500); }, [&] { processor.undo(); }, true },
        { "a restore", {}, [&] { processor.setStateInformation(otherState.getData(), (int) otherState.getSize()); }, true },
        { "a parameter set", {}, [&] { processor.setParameterValue("cutoff", 900.0f, HostGesture::around); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.prepare)
            c.prepare();
        LockingHost host(processor);
        processor.addListener(&host);
        c.change();
        processor.removeListener(&host);
        ASSERT_TRUE(host.calledBack);
        host.save.wait();
        EXPECT_TRUE(host.saved) << "the host's save waited for a lock held while the host was called";

        juce::MemoryBlock after;
        processor.getStateInformation(after);
        if (c.savedWhole)
        {
            EXPECT_TRUE(host.savedMeanwhile == after) << "the save made meanwhile holds the whole change";
        }
        else
        {
            EXPECT_TRUE(parseStateBlock(host.savedMeanwhile.getData(), (int) host.savedMeanwhile.getSize()).has_value());
        }
    }
}

namespace
{
// A host whose parameter callbacks take a lock of its own, under which another of its threads
// restores states over and over.
struct RestoringHost : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { waitForTheLock(); }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { waitForTheLock(); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    void waitForTheLock()
    {
        lock();
        unlock();
    }

    // Recursive, as the restoring thread may hear of its own writes. A spin lock: JUCE holds a
    // parameter's listener lock while it calls the host, and a mutex here would show
    // ThreadSanitizer an order of locks that only one writer at a time keeps from deadlocking.
    void lock()
    {
        const auto me = std::this_thread::get_id();
        if (owner.load() == me)
        {
            ++depth;
            return;
        }
        for (std::thread::id none; !owner.compare_exchange_weak(none, me); none = {})
            std::this_thread::yield();
        depth = 1;
    }

    void unlock()
    {
        if (--depth == 0)
            owner.store({});
    }

    std::atomic<std::thread::id> owner {};
    int depth = 0;  // the owner's own
};

struct HostLockGuard
{
    explicit HostLockGuard(RestoringHost& h) : host(h) { host.lock(); }
    ~HostLockGuard() { host.unlock(); }
    RestoringHost& host;
};
} // namespace

// The musician loads sounds while the host restores states under the lock its callbacks take:
// neither waits for the other forever, and once both stop the host's last state is the sound.
TEST(StateThreads, LoadsAndRestoresUnderTheHostsLockNeverDeadlock)
{
    const auto written = distinctStates(3);
    VelmoranProcessor processor;
    RestoringHost host;
    processor.addListener(&host);

    std::atomic<bool> musicianDone { false };
    std::atomic<int> restores { 0 };
    size_t lastWritten = 0;
    auto restoring = std::async(std::launch::async, [&] {
        for (size_t k = 0;; ++k)
        {
            const bool last = musicianDone.load();
            {
                const HostLockGuard guard(host);
                lastWritten = k % written.size();
                processor.setStateInformation(written[lastWritten].getData(), (int) written[lastWritten].getSize());
                ++restores;
            }
            if (last)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    auto loading = std::async(std::launch::async, [&] {
        for (int i = 0; i < 100; ++i)
            processor.loadPreset(i * 10);
        musicianDone = true;
    });

    // Generous: under ThreadSanitizer on a busy machine the two threads take tens of seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    const bool finished = loading.wait_until(deadline) == std::future_status::ready
                          && restoring.wait_until(deadline) == std::future_status::ready;
    if (!finished)
    {
        ADD_FAILURE() << "loads and restores deadlocked";
        std::fflush(nullptr);
        std::_Exit(1);  // the stuck threads cannot be joined
    }
    processor.removeListener(&host);
    EXPECT_GT(restores.load(), 1);

    juce::MemoryBlock finalState;
    processor.getStateInformation(finalState);
    EXPECT_TRUE(finalState == written[lastWritten]);
}
