/*
 * Tests the parameters a VelmoranProcessor registers with the host. It covers their order, ids,
 * names and kinds, each default, range and step, the skew of the ranges built around a centre
 * value, and the texts JUCE shows and parses. Expected ids and names come from
 * expectedParameters(), and parameterTable() must hold the same start and end as the live
 * parameters. Changing the layout therefore means changing those tables with it.
 */
#include "ExpectedParameters.h"
#include "ParameterLayout.h"
#include "ParameterTable.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::RangedAudioParameter& param(VelmoranProcessor& proc, const char* id)
{
    // Looks the id up in the processor's parameter tree; the expectation puts the id in any
    // failure message.
    auto* p = proc.parameterTree().getParameter(id);
    EXPECT_NE(p, nullptr) << id;
    return *p;
}
}

TEST(ParameterLayout, RegistersTheParametersInHostOrderWithTheirNames)
{
    VelmoranProcessor proc;
    const auto& params = proc.getParameters();
    const auto expected = expectedParameters();
    // 162 parameters: 98 floats, 49 choices and 15 switches, as counted at the end of this test.
    ASSERT_EQ(params.size(), 162);
    ASSERT_EQ(expected.size(), 162u);

    int floats = 0, choices = 0, switches = 0;
    for (int i = 0; i < params.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(params[i]);
        ASSERT_NE(ranged, nullptr);
        // Positions are reported counting from 1, in the order the host sees them.
        EXPECT_EQ(ranged->getParameterID().toStdString(), expected[(size_t) i].id) << "position " << i + 1;
        // A 1024-character limit, so the whole name is compared rather than a shortened one.
        EXPECT_EQ(ranged->getName(1024).toStdString(), expected[(size_t) i].name) << "position " << i + 1;
        EXPECT_EQ(ranged->getVersionHint(), 1);
        EXPECT_TRUE(ranged->isAutomatable());
        EXPECT_FALSE(ranged->isMetaParameter());
        EXPECT_EQ(ranged->getLabel(), juce::String());
        floats += dynamic_cast<juce::AudioParameterFloat*>(ranged) != nullptr;
        choices += dynamic_cast<juce::AudioParameterChoice*>(ranged) != nullptr;
        switches += dynamic_cast<juce::AudioParameterBool*>(ranged) != nullptr;
    }
    EXPECT_EQ(floats, 98);
    EXPECT_EQ(choices, 49);
    EXPECT_EQ(switches, 15);
}

TEST(ParameterLayout, DefaultsRangesAndChoices)
{
    VelmoranProcessor proc;
    struct Case
    {
        const char* id;
        float defaultValue;
        float start;
        float end;
        float interval;
    };
    // An interval of 0 means a continuous range and 1 means whole steps; bpm alone steps by 0.1.
    const Case cases[] = {
        { "aOn", 1.0f, 0.0f, 1.0f, 1.0f },       { "aTable", 0.0f, 0.0f, 11.0f, 1.0f },
        { "aWarp", 0.0f, 0.0f, 6.0f, 1.0f },     { "aOct", 0.0f, -3.0f, 3.0f, 1.0f },
        { "aSemi", 0.0f, -24.0f, 24.0f, 1.0f },  { "aFine", 0.0f, -100.0f, 100.0f, 0.0f },
        { "aLevel", 0.8f, 0.0f, 1.0f, 0.0f },    { "bLevel", 0.0f, 0.0f, 1.0f, 0.0f },
        { "bUni", 1.0f, 1.0f, 8.0f, 1.0f },      { "bDetune", 0.2f, 0.0f, 1.0f, 0.0f },
        { "filterOn", 1.0f, 0.0f, 1.0f, 1.0f },  { "filter", 0.0f, 0.0f, 4.0f, 1.0f },
        { "cutoff", 3000.0f, 20.0f, 16000.0f, 0.0f },
        { "res", 0.2f, 0.0f, 0.98f, 0.0f },      { "fenvAmt", 0.0f, -1.0f, 1.0f, 0.0f },
        { "warmth", 0.35f, 0.0f, 1.0f, 0.0f },
        { "env1A", 3.0f, 1.0f, 5000.0f, 0.0f },  { "env1D", 300.0f, 5.0f, 5000.0f, 0.0f },
        { "env1S", 0.7f, 0.0f, 1.0f, 0.0f },     { "env2S", 0.0f, 0.0f, 1.0f, 0.0f },
        { "env3S", 0.0f, 0.0f, 1.0f, 0.0f },     { "env3R", 200.0f, 5.0f, 5000.0f, 0.0f },
        { "lfo1Shape", 0.0f, 0.0f, 8.0f, 1.0f }, { "lfo2Beats", 4.0f, 0.0f, 8.0f, 1.0f },
        { "lfo3Rate", 2.0f, 0.02f, 30.0f, 0.0f }, { "lfo4EuHits", 3.0f, 1.0f, 16.0f, 1.0f },
        { "lfo4EuSteps", 8.0f, 1.0f, 16.0f, 1.0f }, { "lfo1Sync", 1.0f, 0.0f, 1.0f, 1.0f },
        { "eu1Steps", 16.0f, 1.0f, 32.0f, 1.0f }, { "eu2Hits", 4.0f, 0.0f, 32.0f, 1.0f },
        { "eu3Rot", 0.0f, 0.0f, 31.0f, 1.0f },   { "eu3Rate", 0.0f, 0.0f, 4.0f, 1.0f },
        { "eu1Decay", 150.0f, 10.0f, 1500.0f, 0.0f },
        { "m1Src", 0.0f, 0.0f, 18.0f, 1.0f },    { "m16Dst", 10.0f, 0.0f, 15.0f, 1.0f },
        { "m16Amt", 0.0f, -1.0f, 1.0f, 0.0f },   { "mac4", 0.0f, 0.0f, 1.0f, 0.0f },
        { "mono", 0.0f, 0.0f, 1.0f, 1.0f },      { "glide", 0.0f, 0.0f, 500.0f, 0.0f },
        { "level", 0.7f, 0.0f, 1.5f, 0.0f },     { "delayMix", 0.0f, 0.0f, 0.6f, 0.0f },
        { "delayFb", 0.4f, 0.0f, 0.65f, 0.0f },  { "delayTime", 2.0f, 0.0f, 5.0f, 1.0f },
        { "revSize", 0.6f, 0.0f, 1.0f, 0.0f },   { "bpm", 126.0f, 60.0f, 180.0f, 0.1f },
    };

    for (const auto& c : cases)
    {
        auto& p = param(proc, c.id);
        const auto& range = p.getNormalisableRange();
        // A skewed range does not give its default back exactly through the normalised value.
        EXPECT_NEAR(p.convertFrom0to1(p.getDefaultValue()), c.defaultValue, 1e-6f * c.end) << c.id;
        EXPECT_FLOAT_EQ(range.start, c.start) << c.id;
        EXPECT_FLOAT_EQ(range.end, c.end) << c.id;
        EXPECT_FLOAT_EQ(range.interval, c.interval) << c.id;
    }

    // Construction loads sound 0 into every parameter but the tempo.
    EXPECT_FLOAT_EQ(proc.getParameterRaw("bpm"), 126.0f);

    // Choices and switches show JUCE's own texts: the list entries unchanged.
    auto& shape = param(proc, "lfo1Shape");
    EXPECT_EQ(shape.getText(shape.convertTo0to1(2.0f), 100).toStdString(), "S\xc3\xa5g");
    auto& dst = param(proc, "m1Dst");
    // Slot defaults: destination index 10 shows "Cutoff", and source 0, the empty slot, shows "-".
    EXPECT_EQ(dst.getText(dst.getDefaultValue(), 100), "Cutoff");
    auto& src = param(proc, "m1Src");
    EXPECT_EQ(src.getText(src.getDefaultValue(), 100), "-");
}

// The table's ranges serve readers without a processor (the render tool checks its fields
// against them): each is the range the host sees, a choice's included.
TEST(ParameterLayout, EveryRangeIsItsTableRowsRange)
{
    VelmoranProcessor proc;
    for (const auto& row : parameterTable())
    {
        // The table row's id must name a registered parameter, or param's expectation fails.
        const auto& range = param(proc, row.id.c_str()).getNormalisableRange();
        EXPECT_EQ(range.start, row.start) << row.id;
        EXPECT_EQ(range.end, row.end) << row.id;
    }
}

TEST(ParameterLayout, SkewedRangesPutTheCentreAtMidTravel)
{
    struct Case
    {
        const char* id;
        float skew;
        const char* midText;
    };
    // Each skew places the centre at half travel. For cutoff, log 0.5 / log((800 − 20) / (16000 −
    // 20)) ≈ 0.2295.
    const Case cases[] = {
        { "cutoff", 0.229534f, "800 Hz" },   { "env1A", 0.215017f, "200 ms" }, { "env2D", 0.273182f, "400 ms" },
        { "env3R", 0.273182f, "400 ms" },    { "lfo3Rate", 0.255074f, "2.00 Hz" },
        { "eu2Decay", 0.293099f, "150 ms" }, { "glide", 0.378235f, "80 ms" },
    };
    VelmoranProcessor proc;
    for (const auto& c : cases)
    {
        auto& p = param(proc, c.id);
        EXPECT_NEAR(p.getNormalisableRange().skew, c.skew, 1e-6f) << c.id;
        EXPECT_FALSE(p.getNormalisableRange().symmetricSkew) << c.id;
        // The text at normalised 0.5 is therefore the centre value, e.g. "800 Hz" for cutoff.
        EXPECT_EQ(p.getText(0.5f, 100), c.midText) << c.id;
    }

    // Built from start, end and the centre value; the range is continuous, with no step.
    const auto range = makeSkewedRange(20.0f, 16000.0f, 800.0f);
    EXPECT_EQ(range.interval, 0.0f);
    EXPECT_NEAR(range.convertFrom0to1(0.5f), 800.0f, 0.01f);
}

TEST(ParameterLayout, FloatTextsGoThroughTheValueTexts)
{
    VelmoranProcessor proc;
    // A two-character limit still gives the whole text.
    EXPECT_EQ(param(proc, "cutoff").getText(param(proc, "cutoff").getDefaultValue(), 2), "3.0 kHz");
    EXPECT_EQ(param(proc, "bpm").getCurrentValueAsText(), "126.00");
    // Percent texts use the plain value: m5Amt at normalised 0 is -1, shown as "-100 %"; level at
    // normalised 1 is 1.5, shown as "150 %".
    EXPECT_EQ(param(proc, "m5Amt").getText(0.0f, 100), "-100 %");
    EXPECT_EQ(param(proc, "aOct").getText(param(proc, "aOct").convertTo0to1(2.0f), 100), "+2");
    EXPECT_EQ(param(proc, "level").getText(1.0f, 100), "150 %");

    // Typed texts are read in plain units and held in the range.
    auto& cutoff = param(proc, "cutoff");
    // Only the number is read, in plain Hz: "2.5 kHz" becomes 2.5 and clamps to the 20 start,
    // while "1200" stays 1200.
    EXPECT_FLOAT_EQ(cutoff.convertFrom0to1(cutoff.getValueForText("2.5 kHz")), 20.0f);
    EXPECT_NEAR(cutoff.convertFrom0to1(cutoff.getValueForText("1200")), 1200.0f, 0.05f);
    auto& sub = param(proc, "sub");
    // "50 %" is read as 50, which clamps to the top of sub's range, normalised 1.
    EXPECT_FLOAT_EQ(sub.getValueForText("50 %"), 1.0f);

    // The tempo snaps to tenths.
    proc.setParameterValue("bpm", 60.14f);
    EXPECT_EQ(param(proc, "bpm").getCurrentValueAsText(), "60.10");
    proc.setParameterValue("bpm", 500.0f);
    EXPECT_EQ(param(proc, "bpm").getCurrentValueAsText(), "180.00");
}
