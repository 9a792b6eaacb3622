/*
 * Checks the ways a loaded sound can be changed without loading another: a fully random sound, a
 * kick that redraws only the movement parameters, a re-roll of one section, and clearing routes,
 * along with the names and sound kinds these leave and how undo takes each back. The fixture loads
 * sound 130 with the tempo at 90 and an empty history, so each test starts from a known factory
 * sound whose tempo must survive. Expected values come from a second processor, reference, into
 * which writePatchToParameters writes the generator's patch, so both sides are compared as
 * parameter maps.
 */
#include "ParameterBridge.h"
#include "PatchGenerator.h"
#include "PresetBank.h"
#include "RandomSound.h"
#include "SoundVariation.h"
#include "ProcessorInternals.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
using Values = std::map<juce::String, float>;

// The same ID-keyed snapshot as in the loading tests, taken through a const processor.
Values parameterValues(const VelmoranProcessor& processor)
{
    Values values;
    for (auto* p : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(p))
            values[withId->paramID] = processor.getParameterRaw(withId->paramID);
    return values;
}

// IDs whose values differ between two parameter sets.
juce::StringArray changedIds(const Values& before, const Values& after)
{
    // Walks the IDs in before and looks each one up with at(), so both maps must hold the same
    // IDs; a missing one throws std::out_of_range.
    juce::StringArray ids;
    for (const auto& [id, value] : before)
        if (after.at(id) != value)
            ids.add(id);
    return ids;
}

// processor is the one under test; reference is only scratch space for turning patches into
// parameter values and is overwritten by each call to written.
struct SoundVariationTest : ::testing::Test
{
    // What the parameters hold after a patch is written.
    Values written(const Patch& patch)
    {
        // Writing through a processor yields values in the same form getParameterRaw returns, so
        // the maps compare directly with the tested processor's.
        writePatchToParameters(patch, [this](const juce::String& id, float v) { reference.setParameterValue(id, v); });
        return parameterValues(reference);
    }

    // The same for the generator's patch of (category, seed).
    Values drawn(int category, int seed) { return written(generatePatch(category, seed)); }

    // Loads a LEAD sound with its tempo moved off the default.
    void SetUp() override
    {
        processor.loadPreset(130);
        processor.setParameterValue("bpm", 90.0f);
        // Clearing the history makes every test's undo count start from its own first change.
        internals(processor).undoHistory.clear();
    }

    VelmoranProcessor processor;
    VelmoranProcessor reference;
};
} // namespace

// Each section from oscASection to effectSection names at least one real parameter, no parameter
// is in two sections, and the listed IDs are in none; 0 and 8 lie outside the range and name
// nothing.
TEST(SoundSections, NameRealParametersWithoutOverlap)
{
    VelmoranProcessor processor;
    const auto all = parameterValues(processor);
    std::map<juce::String, int> owner;
    for (int section = oscASection; section <= effectSection; ++section)
    {
        const auto ids = sectionParameterIds(section);
        EXPECT_FALSE(ids.isEmpty()) << section;
        for (const auto& id : ids)
        {
            EXPECT_EQ(all.count(id), 1u) << id;
            EXPECT_TRUE(owner.emplace(id, section).second) << id << " is in two sections";
        }
    }
    for (const char* kept : { "bpm", "aOn", "bOn", "filterOn", "level", "env1A", "env2S", "mac1", "mono", "glide" })
        EXPECT_EQ(owner.count(kept), 0u) << kept;
    EXPECT_TRUE(sectionParameterIds(0).isEmpty());
    EXPECT_TRUE(sectionParameterIds(8).isEmpty());
    // 48 IDs match 16 route slots, each with the Src, Dst and Amt parameters the reroll test sets.
    EXPECT_EQ(sectionParameterIds(routeSection).size(), 48);

    // Movement is exactly the union of the LFO, rhythm and route sections; both lists are sorted
    // so that order does not matter.
    auto movement = movementParameterIds();
    auto expected = sectionParameterIds(lfoSection);
    expected.addArray(sectionParameterIds(rhythmSection));
    expected.addArray(sectionParameterIds(routeSection));
    movement.sort(false);
    expected.sort(false);
    EXPECT_EQ(movement, expected);
}

// One star is added and an already starred name is left as it is, so repeated variations never
// stack stars; random names join a fixed prefix to the category's label.
TEST(SoundNames, VariationsCarryOneStar)
{
    EXPECT_EQ(variedName("Sotig Container"), "Sotig Container*");
    EXPECT_EQ(variedName("Sotig Container*"), "Sotig Container*");
    EXPECT_EQ(variedName(""), "*");
    EXPECT_EQ(randomSoundName(0), "Slumpat BAS");
    EXPECT_EQ(randomSoundName(7), "Slumpat KLONK");
}

// The whole parameter map must equal the tuned random patch for the loaded sound's category and
// the same seed, with only the tempo put back to 90; the index stays 130, loadCount rises by one
// and a change is flagged as waiting.
TEST_F(SoundVariationTest, RandomSoundReplacesEverythingButTheTempo)
{
    const int loads = processor.loadCount();
    const auto before = parameterValues(processor);
    randomizeSound(processor, 4242);

    auto expected = written(tunedRandomPatch(presetBank()[130].category, 4242, processor.wavetableBank()));
    expected["bpm"] = 90.0f;
    EXPECT_EQ(parameterValues(processor), expected);
    EXPECT_EQ(processor.currentPresetName(), "Slumpat LEAD");
    EXPECT_EQ(processor.parameterTree().state.getProperty("name").toString(), "Slumpat LEAD");
    EXPECT_EQ(processor.currentPresetIndex(), 130);
    EXPECT_EQ(processor.loadCount(), loads + 1);
    EXPECT_TRUE(internals(processor).changeWaiting());

    // A single snapshot is pushed, and undoing it brings back every value and the bank name.
    ASSERT_EQ(internals(processor).undoHistory.size(), 1u);
    processor.undo();
    EXPECT_TRUE(changedIds(before, parameterValues(processor)).isEmpty());
    EXPECT_EQ(processor.currentPresetName(), juce::String::fromUTF8(presetBank()[130].name));
}

// The kind travels with each change and each undo step; edits that do not rename keep it.
TEST_F(SoundVariationTest, EachChangeMakesTheSoundOfItsKind)
{
    // Applies the change and then reports the kind; the calls below build on one another, so their
    // order matters.
    const auto kindAfter = [this](const std::function<void()>& change) {
        change();
        return processor.currentSoundKind();
    };
    EXPECT_EQ(processor.currentSoundKind(), SoundKind::factory);
    // Clearing routes leaves the name alone, so the kind stays factory.
    EXPECT_EQ(kindAfter([this] { clearRoutes(processor); }), SoundKind::factory);
    EXPECT_EQ(kindAfter([this] { kickSound(processor, 5); }), SoundKind::varied);
    EXPECT_EQ(kindAfter([this] { randomizeSound(processor, 6); }), SoundKind::random);
    // A section re-roll after a random sound keeps the kind random and adds the star to the random
    // name.
    EXPECT_EQ(kindAfter([this] { rerollSection(processor, filterSection, 7); }), SoundKind::random);
    EXPECT_EQ(processor.currentPresetName(), "Slumpat LEAD*");
    // Each undo returns the kind the sound had before the matching change, working back from the
    // re-roll.
    EXPECT_EQ(kindAfter([this] { processor.undo(); }), SoundKind::random);
    EXPECT_EQ(kindAfter([this] { processor.undo(); }), SoundKind::varied);
    EXPECT_EQ(kindAfter([this] { processor.undo(); }), SoundKind::factory);
    EXPECT_EQ(kindAfter([this] { kickSound(processor, 8); }), SoundKind::varied);
    EXPECT_FALSE(processor.holdsPreset(130));
    // A load resets the kind to factory, and holdsPreset follows the new index.
    EXPECT_EQ(kindAfter([this] { processor.loadPreset(131); }), SoundKind::factory);
    EXPECT_TRUE(processor.holdsPreset(131));
}

// With seed 77, movement IDs must equal the generator's draw for the category and every other ID
// must stay untouched; a second kick keeps a single star, and two undos restore the fixture's
// state.
TEST_F(SoundVariationTest, KickRedrawsOnlyTheMovement)
{
    const auto before = parameterValues(processor);
    const auto name = processor.currentPresetName();

    kickSound(processor, 77);

    const auto after = parameterValues(processor);
    const auto expected = drawn(presetBank()[130].category, 77);
    const auto movement = movementParameterIds();
    for (const auto& [id, value] : after)
        EXPECT_EQ(value, movement.contains(id) ? expected.at(id) : before.at(id)) << id;
    // Guards against a draw identical to the current movement, which would let the per-ID check
    // pass with nothing changed.
    EXPECT_FALSE(changedIds(before, after).isEmpty());
    EXPECT_EQ(processor.currentPresetName(), name + "*");

    kickSound(processor, 78);
    EXPECT_EQ(processor.currentPresetName(), name + "*");
    ASSERT_EQ(internals(processor).undoHistory.size(), 2u);
    processor.undo();
    processor.undo();
    EXPECT_TRUE(changedIds(before, parameterValues(processor)).isEmpty());
    EXPECT_EQ(processor.currentPresetName(), name);
}

TEST_F(SoundVariationTest, SectionRerollStaysInsideItsSection)
{
    // Drawn once because every section's re-roll uses seed 99, so each section takes its IDs from
    // this same generated patch.
    const auto expected = drawn(presetBank()[130].category, 99);
    for (int section = oscASection; section <= effectSection; ++section)
    {
        SCOPED_TRACE(section);
        const auto before = parameterValues(processor);
        const int loads = processor.loadCount();

        rerollSection(processor, section, 99);

        const auto ids = sectionParameterIds(section);
        const auto after = parameterValues(processor);
        for (const auto& [id, value] : after)
            EXPECT_EQ(value, ids.contains(id) ? expected.at(id) : before.at(id)) << id;
        // The name gains exactly one star, neither none nor two.
        EXPECT_TRUE(processor.currentPresetName().endsWith("*"));
        EXPECT_FALSE(processor.currentPresetName().endsWith("**"));
        EXPECT_EQ(processor.loadCount(), loads + 1);

        // Undoing before the next section keeps before equal to the fixture's sound each time.
        processor.undo();
        EXPECT_TRUE(changedIds(before, parameterValues(processor)).isEmpty());
    }

    // Section indices outside the valid range do nothing: no load is counted and no snapshot is
    // pushed.
    const int loads = processor.loadCount();
    rerollSection(processor, 0, 99);
    rerollSection(processor, -1, 99);
    EXPECT_EQ(processor.loadCount(), loads);
    EXPECT_TRUE(internals(processor).undoHistory.empty());
}

TEST_F(SoundVariationTest, RerollKeepsTheSlotLayoutOfOtherRoutes)
{
    // A route in slot 5 with slots 1-4 empty stays in slot 5 when another section is re-rolled.
    for (int slot = 1; slot <= 16; ++slot)
        processor.setParameterValue("m" + juce::String(slot) + "Src", 0.0f);
    // With every other Src at 0, these values make slot 5 the only active route.
    processor.setParameterValue("m5Src", 2.0f);
    processor.setParameterValue("m5Dst", 11.0f);
    processor.setParameterValue("m5Amt", 0.5f);

    rerollSection(processor, filterSection, 5);
    EXPECT_EQ(processor.getParameterRaw("m5Src"), 2.0f);
    EXPECT_EQ(processor.getParameterRaw("m1Src"), 0.0f);
    // Only one route reaches the next patch, so the emptied slots stay inactive after the re-roll.
    EXPECT_EQ(internals(processor).nextPatch().routes.size(), 1u);
}
