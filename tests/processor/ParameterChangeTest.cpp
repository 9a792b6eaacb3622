#include "ChoiceLists.h"
#include "ParameterBridge.h"
#include "ParameterIds.h"
#include "ProcessorInternals.h"
#include "ProcessorTestSupport.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
// One parameter of each kind, moved from one plain value to another, and the field of the
// patch that shows it with the value it has after the move.
struct Change
{
    const char* id;
    float before;
    float after;
    std::function<float(const Patch&)> field;
    float fieldAfter;
};

float routeToCutoffFrom(const Patch& p)
{
    for (const auto& r : p.routes)
        if (r.destination == modDest::cutoff)
            return static_cast<float>(r.source);
    return -1.0f;
}

const Change changes[] = {
    { "drive", 0.0f, 0.25f, [](const Patch& p) { return p.drive; }, 0.25f },
    { "env2S", 0.0f, 0.5f, [](const Patch& p) { return p.env[1].sustain; }, 0.5f },
    { "filter", 0.0f, 2.0f, [](const Patch& p) { return static_cast<float>(p.filterType); }, 2.0f },
    { "lfo2Beats", 0.0f, 6.0f, [](const Patch& p) { return p.lfo[1].beats; }, lfoBeatValues[6] },
    { "mono", 0.0f, 1.0f, [](const Patch& p) { return p.mono ? 1.0f : 0.0f; }, 1.0f },
    { "eu3On", 1.0f, 0.0f, [](const Patch& p) { return p.lanes[2].on ? 1.0f : 0.0f; }, 0.0f },
    { "m16Src", 0.0f, 18.0f, routeToCutoffFrom, 17.0f },
    { "mac4", 0.0f, 0.75f, [](const Patch& p) { return p.macros[3]; }, 0.75f },
};

void renderBlock(VelmoranProcessor& proc)
{
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    proc.processBlock(buffer, midi);
}

enum class From
{
    messageThread,
    otherThread,
    audioThread // right before the block, on the thread that renders, as a VST3 wrapper does
};

class ParameterChange : public ::testing::TestWithParam<From>
{
};
} // namespace

// A change is heard in the first block that starts after it, from whichever thread it comes,
// with no message loop running; a block after nothing changed reads nothing.
TEST_P(ParameterChange, IsHeardInTheNextBlock)
{
    for (const auto& change : changes)
    {
        VelmoranProcessor proc;
        proc.prepareToPlay(48000.0, 64);
        for (int slot = 0; slot < 16; ++slot)
            proc.setParameterValue(routeParamId(slot, RouteParam::source), 0.0f);
        proc.setParameterValue("m16Dst", static_cast<float>(choiceIndex<ModDest>(modDest::cutoff)));
        proc.setParameterValue(change.id, change.before);
        renderBlock(proc);
        ASSERT_NE(change.field(internals(proc).audioPatch), change.fieldAfter) << change.id;
        EXPECT_FALSE(internals(proc).changeWaiting()) << change.id;

        switch (GetParam())
        {
            case From::messageThread:
                setAsHost(proc, change.id, change.after);
                renderBlock(proc);
                break;
            case From::otherThread:
                std::thread([&] { setAsHost(proc, change.id, change.after); }).join();
                std::thread(renderBlock, std::ref(proc)).join();
                break;
            case From::audioThread:
                std::thread([&] {
                    renderBlock(proc);
                    setAsHost(proc, change.id, change.after);
                    renderBlock(proc);
                }).join();
                break;
        }
        EXPECT_EQ(change.field(internals(proc).audioPatch), change.fieldAfter) << change.id;
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ParameterChange,
                         ::testing::Values(From::messageThread, From::otherThread, From::audioThread));

// Changes that land while the audio thread reads are never lost: once the writer stops, the next
// block brings its last value over.
TEST(ParameterChangeRace, TheLastOfManyChangesFromAnotherThreadArrives)
{
    VelmoranProcessor proc;
    proc.prepareToPlay(48000.0, 64);
    for (int round = 0; round < 20; ++round)
    {
        std::atomic<bool> done { false };
        const float last = static_cast<float>(round % 10 + 1) / 20.0f;
        std::thread writer([&] {
            for (int i = 0; i < 2000; ++i)
                setAsHost(proc, "sub", static_cast<float>(i % 997) / 1000.0f);
            setAsHost(proc, "sub", last);
            done = true;
        });
        while (!done.load())
            renderBlock(proc);
        writer.join();

        renderBlock(proc);
        ASSERT_EQ(internals(proc).audioPatch.sub, last) << "round " << round;
    }
}
