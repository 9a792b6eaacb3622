#include "SoundVariation.h"

#include "ChoiceLists.h"
#include "ParameterBridge.h"
#include "PatchGenerator.h"
#include "PresetBank.h"
#include "RandomSound.h"
#include "VelmoranProcessor.h"

#include <algorithm>

namespace
{
const char* const randomSoundPrefix = "Slumpat";
const char* const oscSuffixes[] = { "Table", "Pos",  "Warp",  "WarpAmt", "Oct",   "Semi",
                                    "Fine",  "Level", "Uni", "Detune",  "Blend", "Width" };
const char* const lfoSuffixes[] = { "Shape", "Sync", "Beats", "Rate", "Retrig", "Smooth", "EuHits", "EuSteps" };
const char* const laneSuffixes[] = { "On", "Steps", "Hits", "Rot", "Rate", "Decay" };

juce::StringArray oscIds(int osc)
{
    juce::StringArray ids;
    for (const char* suffix : oscSuffixes)
        ids.add(oscParamId(osc, suffix));
    return ids;
}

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
    switch (section)
    {
        case oscASection:
            ids = oscIds(0);
            break;
        case oscBSection:
            ids = oscIds(1);
            ids.addArray({ "sub", "noise" }); // the OSC B panel carries them
            break;
        case filterSection:
            ids.addArray({ "filter", "cutoff", "res", "drive", "keytrack", "fenvAmt", "warmth" });
            break;
        case rhythmSection:
            for (int lane = 0; lane < 3; ++lane)
                for (const char* suffix : laneSuffixes)
                    ids.add(laneParamId(lane, suffix));
            ids.add("magi");
            break;
        case lfoSection:
            for (int lfo = 0; lfo < 4; ++lfo)
                for (const char* suffix : lfoSuffixes)
                    ids.add(lfoParamId(lfo, suffix));
            break;
        case routeSection:
            for (int slot = 0; slot < 16; ++slot)
                for (const char* suffix : { "Src", "Dst", "Amt" })
                    ids.add(routeParamId(slot, suffix));
            break;
        case effectSection:
            ids.addArray({ "dist", "chorus", "delayMix", "delayFb", "delayTime", "revMix", "revSize" });
            break;
        default:
            break;
    }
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
    return name.endsWithChar('*') ? name : name + "*";
}

juce::String randomSoundName(int category)
{
    return juce::String(randomSoundPrefix) + " " + juce::String::fromUTF8(categoryNames[juce::jlimit(0, 7, category)]);
}

bool isRandomSoundName(const juce::String& name)
{
    return name.startsWith(randomSoundPrefix);
}

int currentCategory(const VelmoranProcessor& processor)
{
    const auto& bank = presetBank();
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
    applyVariation(processor, generatePatch(currentCategory(processor), seed), movementParameterIds(), variedName);
}

void rerollSection(VelmoranProcessor& processor, int section, int seed)
{
    const juce::StringArray ids = sectionParameterIds(section);
    if (ids.isEmpty())
        return;
    applyVariation(processor, generatePatch(currentCategory(processor), seed), ids, variedName);
}

void rollNewMagic(VelmoranProcessor& processor, juce::Random& random)
{
    ParameterValues values { { "magi", 0.25f + 0.65f * random.nextFloat() } };
    for (int lane = 0; lane < 3; ++lane)
    {
        const int steps = juce::jmax(0, truncatedToInt(processor.getParameterRaw(laneParamId(lane, "Steps"))));
        values.emplace_back(laneParamId(lane, "Rot"), static_cast<float>(steps > 0 ? random.nextInt(steps) : 0));
    }
    processor.applyEdit(values);
}

void clearRoutes(VelmoranProcessor& processor)
{
    ParameterValues values;
    for (int slot = 0; slot < 16; ++slot)
        values.emplace_back(routeParamId(slot, "Src"), 0.0f);
    processor.applyEdit(values);
}
