/*
 * Checks how the processor loads bank sounds by index: the start-up state, clamping of
 * out-of-range indices, which parameters a load writes and which it leaves, the bounded undo
 * history, exact restoration by undo, and when the processor still counts as holding a factory
 * sound. Each test builds its own processor, loads through loadPreset, and compares raw values
 * against patches computed directly from presetBank and the generator, or against a snapshot taken
 * earlier. internals() exposes the undo history, the pending-change flag and the patch the audio
 * thread renders next.
 */
#include "PatchGenerator.h"
#include "PresetBank.h"
#include "PresetPatch.h"
#include "SoundVariation.h"
#include "ProcessorInternals.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
// Reads a plain value by ID rather than a 0-1 position, so a tempo set to 99 reads back as 99.
float raw(VelmoranProcessor& p, const char* id) { return p.getParameterRaw(id); }

// Collects every parameter that carries an ID, keyed by that ID, so two snapshots can be compared
// entry by entry; parameters the dynamic_cast rejects are left out.
std::map<juce::String, float> rawValues(VelmoranProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* parameter : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter))
            values[withId->paramID] = p.getParameterRaw(withId->paramID);
    return values;
}
}

// A new processor has already loaded sound 0 once, since loadCount starts at 1, yet it has pushed
// no snapshot and flags no waiting change.
TEST(PresetLoading, FreshProcessorHoldsSoundZeroWithNothingToUndo)
{
    VelmoranProcessor proc;
    EXPECT_EQ(proc.currentPresetIndex(), 0);
    EXPECT_EQ(proc.currentPresetName(), juce::String::fromUTF8("Sotig Container"));
    EXPECT_EQ(proc.loadCount(), 1);
    EXPECT_TRUE(internals(proc).undoHistory.empty());
    EXPECT_FALSE(internals(proc).changeWaiting());
    // The state tree's name property mirrors the displayed name; the clamping test checks this
    // again after each load.
    EXPECT_EQ(proc.parameterTree().state.getProperty("name").toString(), proc.currentPresetName());

    // patchForPreset applies the bank entry's adjustments to the generated sound, so its level is
    // what both the parameter and the audio-side patch must hold.
    const Patch expected = patchForPreset(presetBank()[0]);
    EXPECT_NEAR(raw(proc, "level"), expected.level, 1e-6f);
    EXPECT_NEAR(internals(proc).audioPatch.level, expected.level, 1e-6f);
}

// Out-of-range indices clamp to the nearest end, so -5 loads 0 and 1000 loads 999, while in-range
// ones load as given; each load, clamped or not, adds exactly one to loadCount.
TEST(PresetLoading, IndicesAreClampedToTheBank)
{
    VelmoranProcessor proc;
    struct Case { int index; int loaded; const char* name; };
    // A null name skips the name check for that case but keeps the index and count checks.
    const Case cases[] = {
        { -5, 0, "Sotig Container" }, { 42, 42, nullptr }, { 999, 999, "Rund Str\xc3\xb6m" },
        { 1000, 999, "Rund Str\xc3\xb6m" }, { 125, 125, "Sur Press" },
    };
    int count = proc.loadCount();
    for (const auto& c : cases)
    {
        proc.loadPreset(c.index);
        EXPECT_EQ(proc.currentPresetIndex(), c.loaded) << c.index;
        // The pre-increment keeps the expected count one ahead per case, matching one load per
        // loadPreset call.
        EXPECT_EQ(proc.loadCount(), ++count);
        if (c.name != nullptr)
        {
            EXPECT_EQ(proc.currentPresetName(), juce::String::fromUTF8(c.name)) << c.index;
        }
        EXPECT_EQ(proc.parameterTree().state.getProperty("name").toString(), proc.currentPresetName());
    }
}

// Level, warmth and cutoff come from the generated sound with the bank entry's adjustments, the
// warmth capped at 0.95 (sound 45 would reach 1.179) and the level at the parameter's 1.5 (sound
// 376 has the bank's largest gain); the tempo stays.
TEST(PresetLoading, LoadWritesTheAdjustedSoundButNeverTheTempo)
{
    // An uncappedWarmth of 0 marks a case that does not exercise the warmth cap.
    struct Case { int index; float uncappedWarmth; };
    const Case cases[] = { { 376, 0.0f }, { 45, 1.179f } };
    for (const Case& c : cases)
    {
        VelmoranProcessor proc;
        // Moving the tempo off its default before the load lets the test show that the load leaves
        // it alone.
        proc.setParameterValue("bpm", 99.0f);
        proc.loadPreset(c.index);
        const PresetEntry& entry = presetBank()[c.index];
        const Patch generated = generatePatch(entry.category, entry.seed);
        const float warmth = generated.warmth + entry.warmthAdd;
        if (c.uncappedWarmth > 0.0f)
        {
            // ASSERT stops the case if sound 45 no longer exceeds 0.95, since the min below would
            // then pass without testing the cap.
            ASSERT_NEAR(warmth, c.uncappedWarmth, 1e-3f) << "sound " << c.index << " no longer reaches the cap";
        }
        EXPECT_FLOAT_EQ(raw(proc, "bpm"), 99.0f);
        EXPECT_NEAR(raw(proc, "level"), std::min(generated.level * entry.gain, 1.5f), 1e-5f) << c.index;
        EXPECT_NEAR(raw(proc, "warmth"), std::min(warmth, 0.95f), 1e-5f) << c.index;
        const float cutoff = generated.cutoff * entry.cutoffScale;
        // The cutoff is floored at 20 and compared with a tolerance of 0.01 % of its own size,
        // since one absolute tolerance would not suit every cutoff value.
        EXPECT_NEAR(raw(proc, "cutoff"), std::max(cutoff, 20.0f), cutoff * 1e-4f) << c.index;
        // The patch queued for the audio thread must carry the same cutoff, so a load reaches
        // audio as well as the parameters.
        EXPECT_NEAR(internals(proc).nextPatch().cutoff, raw(proc, "cutoff"), 1e-3f) << c.index;
    }
}

// Each load pushes the state it replaces, so 31 loads make 31 snapshots, and the cap of 30 drops
// the oldest one, which held sound 0.
TEST(PresetLoading, HistoryKeepsTheThirtyNewestSnapshots)
{
    VelmoranProcessor proc;
    for (int i = 1; i <= 31; ++i)
        proc.loadPreset(i);
    ASSERT_EQ(internals(proc).undoHistory.size(), 30u);
    // The oldest kept snapshot was taken before the second load, with sound 1 current.
    EXPECT_EQ(static_cast<int>(internals(proc).undoHistory.front().getProperty("index")), 1);
    EXPECT_EQ(internals(proc).undoHistory.front().getProperty("name").toString(), juce::String::fromUTF8(presetBank()[1].name));
}

// Two loads and then two undos walk back from 801 to 300 to 0; each undo counts as a load and pops
// one snapshot, and a third undo on an empty history changes nothing.
TEST(PresetLoading, UndoRestoresParametersNameAndIndex)
{
    VelmoranProcessor proc;
    proc.loadPreset(300);
    const float cutoff300 = raw(proc, "cutoff");
    const float level300 = raw(proc, "level");
    // A tempo set between the loads must still be in place after the undo.
    proc.setParameterValue("bpm", 140.0f);
    proc.loadPreset(801);
    // Guards against 300 and 801 sharing a cutoff, which would let the restore check pass without
    // anything being restored.
    ASSERT_NE(raw(proc, "cutoff"), cutoff300);
    const int count = proc.loadCount();

    proc.undo();
    EXPECT_EQ(proc.currentPresetIndex(), 300);
    EXPECT_EQ(proc.currentPresetName(), juce::String::fromUTF8(presetBank()[300].name));
    EXPECT_FLOAT_EQ(raw(proc, "cutoff"), cutoff300);
    EXPECT_FLOAT_EQ(raw(proc, "level"), level300);
    EXPECT_FLOAT_EQ(raw(proc, "bpm"), 140.0f);  // the tempo is not part of a sound
    EXPECT_EQ(proc.loadCount(), count + 1);
    EXPECT_EQ(internals(proc).undoHistory.size(), 1u);
    // Undo also queues the restored cutoff for the audio thread, not just the parameter.
    EXPECT_NEAR(internals(proc).nextPatch().cutoff, cutoff300, 1e-3f);

    proc.undo();
    EXPECT_EQ(proc.currentPresetIndex(), 0);
    EXPECT_TRUE(internals(proc).undoHistory.empty());

    // Nothing left: undo changes nothing.
    const int after = proc.loadCount();
    proc.undo();
    EXPECT_EQ(proc.currentPresetIndex(), 0);
    EXPECT_EQ(proc.loadCount(), after);
}

// Whatever automation left in the parameters (skewed ranges included), a load and its undo bring
// every value back exactly.
TEST(PresetLoading, UndoAfterAutomationBringsEveryValueBackExactly)
{
    VelmoranProcessor proc;
    // A fixed seed makes the random automation the same on every run, so a failing trial can be
    // reproduced.
    juce::Random random(20240611);
    for (int trial = 0; trial < 20; ++trial)
    {
        // Each parameter gets a random normalised position, reaching values that no preset would
        // write.
        for (auto* parameter : proc.getParameters())
            parameter->setValueNotifyingHost(random.nextFloat());
        const auto before = rawValues(proc);

        proc.loadPreset(random.nextInt(1000));
        proc.undo();

        const auto after = rawValues(proc);
        // Exact equality, not a tolerance, so any drift from converting to and from normalised
        // positions on a skewed range fails the trial.
        for (const auto& [id, value] : before)
            EXPECT_EQ(after.at(id), value) << id << " trial " << trial;
    }
}

// Whether a sound is the factory sound as loaded: its name, its index and every value; the tempo
// is no part of it. Starts from values a host's automation left.
TEST(PresetLoading, HoldsPresetOnlyWhileTheSoundIsUnaltered)
{
    VelmoranProcessor proc;
    juce::Random random(7);
    for (auto* parameter : proc.getParameters())
        parameter->setValueNotifyingHost(random.nextFloat());
    // Random automation leaves sound 0's name and index in place but changes its values, so
    // holdsPreset must also compare the values.
    EXPECT_FALSE(proc.holdsPreset(0)) << "automation changed the start-up sound";

    proc.loadPreset(130);
    EXPECT_TRUE(proc.holdsPreset(130));
    // Only the loaded index holds; a neighbouring index and an out-of-range one do not.
    EXPECT_FALSE(proc.holdsPreset(131));
    EXPECT_FALSE(proc.holdsPreset(-1));

    // Each case alters the freshly loaded sound in one way and states whether it is still held;
    // among these cases, only the tempo change keeps it.
    const struct
    {
        const char* what;
        std::function<void()> alter;
        bool holds;
    } cases[] = {
        { "the tempo turned", [&] { proc.setParameterValue("bpm", 91.0f); }, true },
        { "the cutoff turned", [&] { proc.setParameterValue("cutoff", raw(proc, "cutoff") * 1.5f); }, false },
        { "a route added", [&] { proc.setParameterValue("m16Src", 2.0f); }, false },
        { "varied by SPARKA", [&] { kickSound(proc, 5); }, false },
    };
    for (const auto& c : cases)
    {
        // Reloading before each case keeps the alterations from building on one another.
        proc.loadPreset(130);
        c.alter();
        EXPECT_EQ(proc.holdsPreset(130), c.holds) << c.what;
    }
}
