#include "SoundVariation.h"
#include "StateBlock.h"
#include "VelmoranProcessor.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's own step of the message loop, so the parameters' and the processor's timers run here.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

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
        source.presetName = juce::String::fromUTF8("Tillst\xc3\xa5nd ") + juce::String(k);
        source.presetIndex = random.nextInt(1000);
        source.uiScale = 0.6f + 0.05f * (float) (k % 8);
        blocks.emplace_back();
        source.getStateInformation(blocks.back());
    }
    return blocks;
}

// What the editor's timer reads, the way it reads it.
void pollAsTheEditorDoes(VelmoranProcessor& processor)
{
    float sum = (float) processor.presetLoadCount.load() + (float) processor.presetIndex.load() + processor.uiScale.load();
    sum += (float) processor.currentPresetName().length() + (processor.canUndo() ? 1.0f : 0.0f);
    for (int slot = 1; slot <= 16; ++slot)
        sum += processor.getParameterRaw("m" + juce::String(slot) + "Src");
    EXPECT_TRUE(std::isfinite(sum));
}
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
        while (juce::dispatchNextMessageOnSystemQueue(true))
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
        juce::dispatchNextMessageOnSystemQueue(true);
    juce::MemoryBlock finalState;
    processor.getStateInformation(finalState);
    EXPECT_TRUE(finalState == written[lastWritten]);
}
