/*
 * Turns the header's and dice's requests into parameter edits. Each one draws values from the
 * generator, from the tuned random sound or from a Random, optionally keeps only the IDs of one
 * section or of the movement, and passes them to applyEdit, with a renaming function and a sound
 * kind for the generator-based ones.
 */
#include "SoundVariation.h"

#include "ChoiceLists.h"
#include "ParameterBridge.h"
#include "ParameterIds.h"
#include "PatchGenerator.h"
#include "PresetBank.h"
#include "RandomSound.h"
#include "VelmoranProcessor.h"

#include <algorithm>

namespace
{
const char* const randomSoundPrefix = "Slumpat";

// Writes the drawn values of the listed parameters (all of them for an empty list) as one
// undo step and renames the sound, making it of that kind.
void applyVariation(VelmoranProcessor& processor, const Patch& drawn, const juce::StringArray& ids,
                    const VelmoranProcessor::Rename& rename, SoundKind kind = SoundKind::varied)
{
    ParameterValues values = parameterValuesOf(drawn);
    if (!ids.isEmpty())
        values.erase(std::remove_if(values.begin(), values.end(), [&ids](const auto& v) { return !ids.contains(v.first); }),
                     values.end());
    processor.applyEdit(values, rename, kind);
}
} // namespace

juce::StringArray sectionParameterIds(int section)
{
    juce::StringArray ids;
    for (const auto& row : parameterTable())
        if (row.section != noSection && row.section == section)
            ids.add(row.id);
    return ids;
}

juce::StringArray movementParameterIds()
{
    juce::StringArray ids = sectionParameterIds(lfoSection);
    ids.addArray(sectionParameterIds(rhythmSection));
    ids.addArray(sectionParameterIds(routeSection));
    return ids;
}

juce::String variedName(const juce::String& name)
{
    // For example, "Pad" becomes "Pad*", and "Pad*" stays as it is.
    return name.endsWithChar('*') ? name : name + "*";
}

juce::String randomSoundName(int category)
{
    // An out-of-range category is clamped to the nearest valid one before its name is looked up.
    return juce::String(randomSoundPrefix) + " " + juce::String::fromUTF8(categoryNames[juce::jlimit(0, choiceCount<SoundCategory> - 1, category)]);
}

bool isRandomSoundName(const juce::String& name)
{
    // This is a prefix test, so varied names with a trailing "*" still count.
    return name.startsWith(randomSoundPrefix);
}

int currentCategory(const VelmoranProcessor& processor)
{
    const auto& bank = presetBank();
    // The loaded preset index is clamped into the bank, so an out-of-range index yields the
    // category of the first or last entry.
    const int index = juce::jlimit(0, static_cast<int>(bank.size()) - 1, processor.currentPresetIndex());
    return bank[static_cast<size_t>(index)].category;
}

int randomVariationSeed()
{
    return juce::Random::getSystemRandom().nextInt();
}

void randomizeSound(VelmoranProcessor& processor, int seed)
{
    const int category = currentCategory(processor);
    const juce::String name = randomSoundName(category);
    // A click waits for the measurement: measured at once.
    applyVariation(processor, tunedRandomPatch(category, seed, processor.wavetableBank(), Measuring::atOnce), {},
                   [name](const juce::String&) { return name; }, SoundKind::random);
}

void kickSound(VelmoranProcessor& processor, int seed)
{
    // Uses the raw generated patch rather than tunedRandomPatch, and only the movement IDs are
    // kept, so every other parameter keeps its value.
    applyVariation(processor, generatePatch(currentCategory(processor), seed), movementParameterIds(), variedName);
}

void rerollSection(VelmoranProcessor& processor, int section, int seed)
{
    const juce::StringArray ids = sectionParameterIds(section);
    // Stops here because an empty list would make applyVariation write every parameter.
    if (ids.isEmpty())
        return;
    applyVariation(processor, generatePatch(currentCategory(processor), seed), ids, variedName);
}

void rollNewMagic(VelmoranProcessor& processor, juce::Random& random)
{
    // nextFloat lies in [0, 1), so magi falls between 0.25 and just under 0.9.
    ParameterValues values { { paramId::magi, 0.25f + 0.65f * random.nextFloat() } };
    for (int lane = 0; lane < 3; ++lane)
    {
        // The lane's step count is read raw and truncated, with a negative count taken as zero.
        // nextInt(steps) then gives a rotation from 0 to steps - 1.
        const int steps = juce::jmax(0, truncatedToInt(processor.getParameterRaw(laneParamId(lane, LaneParam::steps))));
        values.emplace_back(laneParamId(lane, LaneParam::rot),
                            static_cast<float>(steps > 0 ? random.nextInt(steps) : 0));
    }
    processor.applyEdit(values);
}

void clearRoutes(VelmoranProcessor& processor)
{
    ParameterValues values;
    // Covers slots 0 to 15, writing source 0 to each.
    for (int slot = 0; slot < 16; ++slot)
        values.emplace_back(routeParamId(slot, RouteParam::source), 0.0f);
    processor.applyEdit(values);
}
