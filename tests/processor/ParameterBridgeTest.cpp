/*
 * Tests the two-way bridge between a Patch and the processor's parameters. writePatchToParameters
 * sends every field through a setter, and readPatchFromParameters fills a Patch through a getter;
 * both are driven here either by a plain map or by a live VelmoranProcessor. The tests trace unit
 * conversions, rounding and clamping on read, and how route slots are packed and emptied. They
 * also check that non-finite host values fall back to defaults. The last two tests follow a
 * parameter change into the patch the audio thread renders, and check that picking it up allocates
 * nothing.
 */
#include "AllocationCounter.h"
#include "ChoicePrinting.h"
#include "ProcessorInternals.h"
#include "ParameterBridge.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <thread>

namespace
{
// Parameters as a plain map, for the bridge on its own.
struct FakeParameters
{
    // Keyed by parameter id. The getter only looks values up, while the setter inserts or
    // overwrites, so the map's size counts the distinct ids ever written.
    std::map<juce::String, float> values;

    ParameterGetter getter()
    {
        // Captures this, so the getter must not outlive its FakeParameters. An absent id reads as
        // 0, which lets a test see how the reader treats a parameter that is not there.
        return [this](const juce::String& id) {
            auto it = values.find(id);
            return it == values.end() ? 0.0f : it->second;
        };
    }

    ParameterSetter setter()
    {
        return [this](const juce::String& id, float v) { values[id] = v; };
    }
};

// A patch with a distinct in-range value in every field, so a mis-wired ID shows.
Patch distinctPatch()
{
    Patch p;
    // Oscillator B (k = 1) gets values offset from A's, e.g. pos 0.12 against 0.11 and oct 1
    // against -2, so a setter or getter wired to the other oscillator's id fails the comparison.
    for (int osc = 0; osc < 2; ++osc)
    {
        auto& o = osc == 0 ? p.oscA : p.oscB;
        const float k = static_cast<float>(osc);
        o.on = osc == 1;
        o.table = choiceAt<BankTable>(3 + osc * 5);
        o.pos = 0.11f + k * 0.01f;
        o.warp = choiceAt<WarpMode>(2 + osc * 3);
        o.warpAmt = 0.13f + k * 0.01f;
        o.oct = -2 + osc * 3;
        o.semi = -7.0f + k * 12.0f;
        o.fine = -33.0f + k * 50.0f;
        o.level = 0.17f + k * 0.01f;
        o.uni = 3 + osc * 4;
        o.detune = 0.19f + k * 0.01f;
        o.blend = 0.21f + k * 0.01f;
        o.width = 0.23f + k * 0.01f;
    }
    p.sub = 0.31f;
    p.noise = 0.32f;
    p.filterOn = false;
    p.filterType = FilterType::sweep;
    p.cutoff = 1234.0f;
    p.res = 0.33f;
    p.drive = 0.34f;
    p.keytrack = 0.35f;
    p.fenvAmt = -0.36f;
    p.warmth = 0.37f;
    for (int i = 0; i < 3; ++i)
        p.env[i] = EnvSettings{ 0.011f * (i + 1), 0.111f * (i + 1), 0.41f + 0.01f * i, 0.211f * (i + 1) };
    for (int i = 0; i < 4; ++i)
    {
        auto& l = p.lfo[i];
        l.shape = choiceAt<LfoShape>(2 * i + 1);
        l.sync = i % 2 == 0;
        // For i = 2 this takes entry 4 of the table, which the first test expects to see as the
        // raw value of lfo3Beats.
        l.beats = lfoBeatValues[2 * i];
        l.rate = 0.5f + i;
        l.retrig = i % 2 == 1;
        l.smooth = 0.51f + 0.01f * i;
        l.euHits = 5 + i;
        l.euSteps = 9 + i;
    }
    for (int i = 0; i < 3; ++i)
    {
        auto& l = p.lanes[i];
        l.on = i != 1;
        l.steps = 12 + i;
        l.hits = 5 + i;
        l.rot = 2 + i;
        l.rate = choiceAt<LaneRate>(1 + i);
        l.decay = 0.05f * (i + 1);
    }
    p.magi = 0.61f;
    // The second route goes into slot 2, which the first test reads back as m2Src 18.
    p.addRoute(modSource::wheel, modDest::sub, 0.5f);
    p.addRoute(modSource::lane3, modDest::fine, -0.25f);
    p.addRoute(modSource::lfo1, modDest::aPosition, 1.0f);
    for (int i = 0; i < 4; ++i)
        p.macros[i] = 0.71f + 0.01f * i;
    p.mono = true;
    p.glide = 0.123f;
    p.level = 1.1f;
    p.dist = 0.81f;
    p.chorus = 0.82f;
    p.delayMix = 0.43f;
    p.delayFb = 0.44f;
    // Must be an exact beat-table entry, because expectSamePatch compares delayTime without
    // tolerance; the first test expects it written as the raw value 4.
    p.delayTime = 1.5f;
    p.revMix = 0.45f;
    p.revSize = 0.46f;
    return p;
}

void expectSamePatch(const Patch& a, const Patch& b)
{
    // Relative tolerance above 1, absolute below. Cutoff 1234 may differ by 0.1234; a value such
    // as 0.33 may differ by 1e-4.
    auto near = [](float x, float y) { return std::abs(x - y) <= 1e-4f * std::max(1.0f, std::abs(y)); };
    for (int osc = 0; osc < 2; ++osc)
    {
        const auto& x = osc == 0 ? a.oscA : a.oscB;
        const auto& y = osc == 0 ? b.oscA : b.oscB;
        EXPECT_EQ(x.on, y.on) << osc;
        EXPECT_EQ(x.table, y.table) << osc;
        EXPECT_TRUE(near(x.pos, y.pos)) << osc;
        EXPECT_EQ(x.warp, y.warp) << osc;
        EXPECT_TRUE(near(x.warpAmt, y.warpAmt)) << osc;
        EXPECT_EQ(x.oct, y.oct) << osc;
        EXPECT_TRUE(near(x.semi, y.semi)) << osc;
        EXPECT_TRUE(near(x.fine, y.fine)) << osc;
        EXPECT_TRUE(near(x.level, y.level)) << osc;
        EXPECT_EQ(x.uni, y.uni) << osc;
        EXPECT_TRUE(near(x.detune, y.detune)) << osc;
        EXPECT_TRUE(near(x.blend, y.blend)) << osc;
        EXPECT_TRUE(near(x.width, y.width)) << osc;
    }
    EXPECT_TRUE(near(a.sub, b.sub));
    EXPECT_TRUE(near(a.noise, b.noise));
    EXPECT_EQ(a.filterOn, b.filterOn);
    EXPECT_EQ(a.filterType, b.filterType);
    EXPECT_TRUE(near(a.cutoff, b.cutoff));
    EXPECT_TRUE(near(a.res, b.res));
    EXPECT_TRUE(near(a.drive, b.drive));
    EXPECT_TRUE(near(a.keytrack, b.keytrack));
    EXPECT_TRUE(near(a.fenvAmt, b.fenvAmt));
    EXPECT_TRUE(near(a.warmth, b.warmth));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(near(a.env[i].attack, b.env[i].attack)) << i;
        EXPECT_TRUE(near(a.env[i].decay, b.env[i].decay)) << i;
        EXPECT_TRUE(near(a.env[i].sustain, b.env[i].sustain)) << i;
        EXPECT_TRUE(near(a.env[i].release, b.env[i].release)) << i;
    }
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(a.lfo[i].shape, b.lfo[i].shape) << i;
        EXPECT_EQ(a.lfo[i].sync, b.lfo[i].sync) << i;
        EXPECT_EQ(a.lfo[i].beats, b.lfo[i].beats) << i;
        EXPECT_TRUE(near(a.lfo[i].rate, b.lfo[i].rate)) << i;
        EXPECT_EQ(a.lfo[i].retrig, b.lfo[i].retrig) << i;
        EXPECT_TRUE(near(a.lfo[i].smooth, b.lfo[i].smooth)) << i;
        EXPECT_EQ(a.lfo[i].euHits, b.lfo[i].euHits) << i;
        EXPECT_EQ(a.lfo[i].euSteps, b.lfo[i].euSteps) << i;
    }
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(a.lanes[i].on, b.lanes[i].on) << i;
        EXPECT_EQ(a.lanes[i].steps, b.lanes[i].steps) << i;
        EXPECT_EQ(a.lanes[i].hits, b.lanes[i].hits) << i;
        EXPECT_EQ(a.lanes[i].rot, b.lanes[i].rot) << i;
        EXPECT_EQ(a.lanes[i].rate, b.lanes[i].rate) << i;
        EXPECT_TRUE(near(a.lanes[i].decay, b.lanes[i].decay)) << i;
    }
    EXPECT_TRUE(near(a.magi, b.magi));
    // ASSERT stops the check before the loop indexes routes of unequal length.
    ASSERT_EQ(a.routes.size(), b.routes.size());
    for (size_t i = 0; i < a.routes.size(); ++i)
    {
        EXPECT_EQ(a.routes[i].source, b.routes[i].source) << i;
        EXPECT_EQ(a.routes[i].destination, b.routes[i].destination) << i;
        EXPECT_TRUE(near(a.routes[i].amount, b.routes[i].amount)) << i;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(near(a.macros[i], b.macros[i])) << i;
    EXPECT_EQ(a.mono, b.mono);
    EXPECT_TRUE(near(a.glide, b.glide));
    EXPECT_TRUE(near(a.level, b.level));
    EXPECT_TRUE(near(a.dist, b.dist));
    EXPECT_TRUE(near(a.chorus, b.chorus));
    EXPECT_TRUE(near(a.delayMix, b.delayMix));
    EXPECT_TRUE(near(a.delayFb, b.delayFb));
    // Compared exactly, since a beat-table value read back from its index comes out as the same
    // entry.
    EXPECT_EQ(a.delayTime, b.delayTime);
    EXPECT_TRUE(near(a.revMix, b.revMix));
    EXPECT_TRUE(near(a.revSize, b.revSize));
}

// Holds the processor by reference, so the lambda must not outlive it. It reads values in plain
// units, not normalised ones.
auto rawGetter(VelmoranProcessor& proc)
{
    return [&proc](const juce::String& id) { return proc.getParameterRaw(id); };
}

// Also captures by reference. Values go through setParameterValue, which snaps and clamps them to
// the parameter's range.
auto valueSetter(VelmoranProcessor& proc)
{
    return [&proc](const juce::String& id, float v) { proc.setParameterValue(id, v); };
}
}

TEST(ParameterBridge, EveryFieldRoundTripsThroughTheParameters)
{
    VelmoranProcessor proc;
    const Patch original = distinctPatch();
    writePatchToParameters(original, valueSetter(proc));

    // Units as the parameters hold them.
    EXPECT_NEAR(proc.getParameterRaw("env2D"), 222.0f, 0.01f);
    EXPECT_EQ(proc.getParameterRaw("lfo3Beats"), 4.0f);
    EXPECT_EQ(proc.getParameterRaw("delayTime"), 4.0f);
    // Route sources are stored as their choice index plus one, with 0 marking an empty slot. lane3
    // therefore shows as 18, the top of the 0..18 range.
    EXPECT_EQ(proc.getParameterRaw("m2Src"), 18.0f);
    // The writer leaves the tempo alone, so it keeps its default of 126.
    EXPECT_EQ(proc.getParameterRaw("bpm"), 126.0f);

    Patch back;
    // Every field of back is overwritten, so its default values cannot hide a field that failed to
    // round-trip.
    readPatchFromParameters(back, rawGetter(proc));
    expectSamePatch(back, original);
}

TEST(ParameterBridge, ReadConversionsAndMissingParameters)
{
    FakeParameters params;
    Patch p;
    p.addRoute(modSource::lfo2, modDest::aPitch, 0.3f);
    // Reading replaces the routes. The route added above is gone, because every slot reads source
    // 0, which marks it empty.
    readPatchFromParameters(p, params.getter());
    // Nothing there: switches off, numbers 0, at-least-1 fields 1, beat tables their first entry.
    EXPECT_FALSE(p.oscA.on);
    EXPECT_EQ(p.oscA.uni, 0);
    EXPECT_EQ(p.lfo[0].euSteps, 1);
    EXPECT_EQ(p.lanes[2].steps, 1);
    EXPECT_EQ(p.lfo[3].beats, 0.25f);
    EXPECT_EQ(p.delayTime, 0.25f);
    EXPECT_TRUE(p.routes.empty());

    params.values = { { "aOct", 1.5f },    { "bOct", -1.5f },   { "aUni", 2.5f },   { "aTable", 4.9f },
                      { "aSemi", 2.5f },   { "lfo1EuHits", 3.9f }, { "lfo1EuSteps", 0.4f },
                      { "eu1Steps", -3.0f }, { "lfo2Beats", 42.0f }, { "lfo3Beats", -2.0f },
                      { "delayTime", 5.7f }, { "env1A", 250.0f }, { "glide", 80.0f }, { "aOn", 0.51f },
                      { "bOn", 0.5f },     { "lfo1Shape", 8.9f }, { "filter", 7.0f }, { "bWarp", -2.0f },
                      { "eu1Rate", 99.0f } };
    readPatchFromParameters(p, params.getter());
    // oct and uni round half away from zero: 1.5 gives 2, -1.5 gives -2, 2.5 gives 3. semi stays a
    // float at 2.5. lfo1EuHits 3.9 gives 3, and euSteps 0.4 and eu1Steps -3 are lifted to their
    // floor of 1.
    EXPECT_EQ(p.oscA.oct, 2);
    EXPECT_EQ(p.oscB.oct, -2);
    EXPECT_EQ(p.oscA.uni, 3);
    EXPECT_EQ(p.oscA.table, BankTable::korpask);
    EXPECT_EQ(p.oscA.semi, 2.5f);
    EXPECT_EQ(p.lfo[0].euHits, 3);
    EXPECT_EQ(p.lfo[0].euSteps, 1);
    EXPECT_EQ(p.lanes[0].steps, 1);
    // A beat index past the table takes its last entry (42 gives 64), and a negative one takes the
    // first (0.25). delayTime 5.7 gives index 5, i.e. 2.0.
    EXPECT_EQ(p.lfo[1].beats, 64.0f);
    EXPECT_EQ(p.lfo[2].beats, 0.25f);
    EXPECT_EQ(p.delayTime, 2.0f);
    // Milliseconds become seconds: env1A 250 gives 0.25 and glide 80 gives 0.08.
    EXPECT_FLOAT_EQ(p.env[0].attack, 0.25f);
    EXPECT_FLOAT_EQ(p.glide, 0.08f);
    // A switch is on only strictly above 0.5: 0.51 turns it on, 0.5 does not.
    EXPECT_TRUE(p.oscA.on);
    EXPECT_FALSE(p.oscB.on);
    // Choices toward zero; an index outside the list takes its nearest end.
    EXPECT_EQ(p.lfo[0].shape, LfoShape::euclid);
    EXPECT_EQ(p.filterType, FilterType::comb);
    EXPECT_EQ(p.oscB.warp, WarpMode::none);
    EXPECT_EQ(p.lanes[0].rate, LaneRate::eighthTriplet);
}

TEST(ParameterBridge, RouteSlotsKeepTheirOrderAndLeaveNoGaps)
{
    FakeParameters params;
    params.values = { { "m1Src", 1.0f }, { "m1Dst", 3.0f }, { "m1Amt", 0.5f },
                      { "m2Src", 0.0f }, { "m2Dst", 7.0f }, { "m2Amt", 0.9f },
                      { "m3Src", 18.0f }, { "m3Dst", 15.0f }, { "m3Amt", -1.0f } };
    Patch p;
    readPatchFromParameters(p, params.getter());
    // Slot 2 has source 0, so it is skipped and slot 3 moves up to index 1. m1Src 1 reads as lfo1,
    // m1Dst 3 as aLevel, and m3Src 18 as lane3.
    ASSERT_EQ(p.routes.size(), 2u);
    EXPECT_EQ(p.routes[0].source, modSource::lfo1);
    EXPECT_EQ(p.routes[0].destination, modDest::aLevel);
    EXPECT_EQ(p.routes[0].amount, 0.5f);
    EXPECT_EQ(p.routes[1].source, modSource::lane3);
    EXPECT_EQ(p.routes[1].destination, modDest::fine);
    EXPECT_EQ(p.routes[1].amount, -1.0f);

    // Written back they fill slots 1 and 2; slot 3 and the rest are emptied.
    writePatchToParameters(p, params.setter());
    // The packed routes are written back to consecutive slots, so lane3 → fine now sits in slot 2.
    EXPECT_EQ(params.values["m2Src"], 18.0f);
    EXPECT_EQ(params.values["m2Dst"], 15.0f);
    for (int slot = 3; slot <= 16; ++slot)
    {
        const juce::String id = "m" + juce::String(slot);
        EXPECT_EQ(params.values[id + "Src"], 0.0f) << slot;
        // Empty slots get destination 10, the m1Dst default, which the layout test shows as
        // "Cutoff".
        EXPECT_EQ(params.values[id + "Dst"], 10.0f) << slot;
        EXPECT_EQ(params.values[id + "Amt"], 0.0f) << slot;
    }

    // Routes past sixteen are dropped.
    Patch many;
    for (const ModSource source : allChoices<ModSource>())
        many.addRoute(source, choiceAt<ModDest>(choiceIndex(source) % modDest::count), 0.1f);
    writePatchToParameters(many, params.setter());
    EXPECT_EQ(params.values["m1Src"], 1.0f);
    EXPECT_EQ(params.values["m1Dst"], 0.0f);
    EXPECT_EQ(params.values["m16Src"], 16.0f);
    EXPECT_EQ(params.values["m16Dst"], 15.0f);
    EXPECT_EQ(params.values.count("m17Src"), 0u);
    // 161 ids in total: every id the writer sets, with no slot beyond 16 ever created.
    EXPECT_EQ(params.values.size(), 161u);
}

TEST(ParameterBridge, BeatTablesWriteTheNearestChoice)
{
    struct Case
    {
        float beats;
        int lfoIndex;
        int delayIndex;
    };
    // Each case is a value with its expected nearest index in the 9-entry LFO table and the
    // 6-entry delay table. 3.0 gives 3 and 5; 100 lies past both ends and takes the last index of
    // each (8 and 5); 0 takes index 0 in both.
    const Case cases[] = { { 3.0f, 3, 5 }, { 1.25f, 2, 3 }, { 100.0f, 8, 5 }, { 0.0f, 0, 0 }, { 0.75f, 1, 2 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ(nearestIndex(lfoBeatValues, 9, c.beats), c.lfoIndex) << c.beats;
        EXPECT_EQ(nearestIndex(delayBeatValues, 6, c.beats), c.delayIndex) << c.beats;
    }
    // A count of zero or less yields index 0 instead of searching.
    EXPECT_EQ(nearestIndex(lfoBeatValues, 0, 5.0f), 0);
    EXPECT_EQ(nearestIndex(lfoBeatValues, -1, 5.0f), 0);

    VelmoranProcessor proc;
    Patch p;
    p.lfo[0].beats = 3.0f;
    p.delayTime = 1.25f;
    p.level = 2.0f;
    p.oscA.fine = -500.0f;
    // Beat values are written as the index of their nearest entry: 3.0 gives 3 and 1.25 gives
    // delay index 3. level 2.0 is clamped to the 1.5 top, and fine -500 to -100.
    writePatchToParameters(p, valueSetter(proc));
    EXPECT_EQ(proc.getParameterRaw("lfo1Beats"), 3.0f);
    EXPECT_EQ(proc.getParameterRaw("delayTime"), 3.0f);
    EXPECT_EQ(proc.getParameterRaw("level"), 1.5f);
    EXPECT_EQ(proc.getParameterRaw("aFine"), -100.0f);
}

TEST(ParameterBridge, AccessorsByIdSnapClampAndIgnoreUnknownIds)
{
    VelmoranProcessor proc;
    // Unknown ids read as 0, and the zero-padded "m01Src" does not match slot 1. Setting an
    // unknown id does nothing observable.
    EXPECT_EQ(proc.getParameterRaw("nope"), 0.0f);
    EXPECT_EQ(proc.getParameterRaw("m01Src"), 0.0f);
    proc.setParameterValue("nope", 1.0f);

    // aSemi has a step of 1, so 3.4 snaps to 3. eu1Steps 99 clamps to its end of 32.
    proc.setParameterValue("aSemi", 3.4f);
    EXPECT_EQ(proc.getParameterRaw("aSemi"), 3.0f);
    proc.setParameterValue("eu1Steps", 99.0f);
    EXPECT_EQ(proc.getParameterRaw("eu1Steps"), 32.0f);
    proc.setParameterValue("m4Src", 10.0f);
    EXPECT_EQ(proc.getParameterRaw("m4Src"), 10.0f);
    // The text comes from the parameter's own choice list at index 10.
    EXPECT_EQ(proc.parameterTree().getParameter("m4Src")->getCurrentValueAsText(), "Modhjul");
    proc.setParameterValue("filterOn", 0.0f);
    EXPECT_EQ(proc.getParameterRaw("filterOn"), 0.0f);
}

TEST(ParameterBridge, NonFiniteHostValuesNeverReachThePatch)
{
    VelmoranProcessor proc;
    // Gives the processor a sample rate, which the block at the end uses to advance its clock.
    proc.prepareToPlay(48000.0, 256);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // What a host may hand to the parameters directly (normalised values).
    for (auto* p : proc.getParameters())
        p->setValueNotifyingHost(nan);
    proc.parameterTree().getParameter("noise")->setValueNotifyingHost(inf);
    proc.parameterTree().getParameter("aLevel")->setValueNotifyingHost(-inf);
    proc.setParameterValue("res", nan);

    // After NaN and ±inf, every parameter still reads as a finite value inside its own range.
    for (auto* p : proc.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
        const float v = proc.getParameterRaw(ranged->getParameterID());
        EXPECT_TRUE(std::isfinite(v)) << ranged->getParameterID();
        EXPECT_GE(v, ranged->getNormalisableRange().start) << ranged->getParameterID();
        EXPECT_LE(v, ranged->getNormalisableRange().end) << ranged->getParameterID();
    }
    // A float falls back to its default.
    EXPECT_EQ(proc.getParameterRaw("sub"), 0.0f);
    EXPECT_NEAR(proc.getParameterRaw("cutoff"), 3000.0f, 0.01f);
    EXPECT_NEAR(proc.getParameterRaw("env1D"), 300.0f, 0.01f);
    EXPECT_EQ(proc.getParameterRaw("noise"), 1.0f);
    EXPECT_EQ(proc.getParameterRaw("aLevel"), 0.0f);
    EXPECT_FLOAT_EQ(proc.getParameterRaw("res"), 0.2f);

    // The patch built from these parameters keeps its fields in range: table index valid, at most
    // 16 routes, and each source and destination inside its list.
    const Patch patch = internals(proc).nextPatch();
    EXPECT_EQ(patch.sub, 0.0f);
    EXPECT_NEAR(patch.cutoff, 3000.0f, 0.01f);
    EXPECT_GE(choiceIndex(patch.oscA.table), 0);
    EXPECT_LT(choiceIndex(patch.oscA.table), choiceCount<BankTable>);
    EXPECT_LE(patch.routes.size(), 16u);
    for (const auto& r : patch.routes)
    {
        EXPECT_TRUE(r.source >= 0 && r.source < modSource::count);
        EXPECT_TRUE(r.destination >= 0 && r.destination < modDest::count);
    }

    // The tempo falls back to its default on the audio thread too.
    proc.setClockRunning(true);
    juce::AudioBuffer<float> buffer(2, 480);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
    proc.processBlock(buffer, midi);
    // With the tempo back at 126, 480 samples at 48000 Hz advance 480 × 126 / 60 / 48000 = 0.021
    // quarter notes.
    EXPECT_DOUBLE_EQ(internals(proc).internalPpq, 480 * 126.0 / 60.0 / 48000.0);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_TRUE(std::isfinite(buffer.getSample(0, i)) && std::isfinite(buffer.getSample(1, i))) << i;
}

TEST(PatchHandOver, ConstructionGivesTheAudioThreadTheParametersSound)
{
    VelmoranProcessor proc;
    // Construction builds audioPatch from the parameters directly, so no change is left waiting
    // for the first block.
    EXPECT_FALSE(internals(proc).changeWaiting());
    EXPECT_EQ(internals(proc).audioPatch.cutoff, proc.getParameterRaw("cutoff"));
    EXPECT_EQ(internals(proc).audioPatch.oscA.level, proc.getParameterRaw("aLevel"));
    EXPECT_EQ(internals(proc).audioPatch.routes.size(), internals(proc).nextPatch().routes.size());
    // Twelve wavetables, one for each aTable choice from 0 to 11.
    EXPECT_EQ(internals(proc).wavetables->size(), 12u);
}

TEST(PatchHandOver, TheNextBlockReadsTheLastValueWithoutAllocating)
{
    VelmoranProcessor proc;
    proc.prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    // The first block takes up whatever construction and prepareToPlay left, so the next check
    // starts with nothing waiting.
    proc.processBlock(buffer, midi);

    // Two changes between two blocks: the block takes the second.
    proc.setParameterValue("sub", 0.25f);
    proc.setParameterValue("sub", 0.5f);
    EXPECT_TRUE(internals(proc).changeWaiting());
    EXPECT_NE(internals(proc).audioPatch.sub, 0.5f);
    proc.processBlock(buffer, midi);
    EXPECT_EQ(internals(proc).audioPatch.sub, 0.5f);
    EXPECT_FALSE(internals(proc).changeWaiting());

    // Every route slot in use reaches the audio patch, and reading it allocates nothing.
    for (int slot = 1; slot <= 16; ++slot)
        proc.setParameterValue("m" + juce::String(slot) + "Src", 1.0f + static_cast<float>(slot));
    // Counts heap allocations from here to the end of the test, which covers the block that takes
    // up the 16 routes.
    alloccount::Scope scope;
    proc.processBlock(buffer, midi);
    EXPECT_EQ(scope.allocations(), 0u);
    EXPECT_EQ(internals(proc).audioPatch.routes.size(), 16u);
}
