#include "ChoiceLists.h"

#include <gtest/gtest.h>

namespace
{
juce::StringArray utf8List(std::initializer_list<const char*> entries)
{
    juce::StringArray list;
    for (const char* e : entries)
        list.add(juce::String::fromUTF8(e));
    return list;
}
}

TEST(ChoiceLists, EntriesByteForByteInIndexOrder)
{
    struct Case
    {
        const char* name;
        const juce::StringArray& actual;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { "wavetables", wavetableNames(),
          utf8List({ "Analog", "Vokal", "FM", "Metall", "Korpask", "Additiv", "Sync", "Vikt", "Orgel", "Glas", "Kör",
                     "Bit" }) },
        { "warp", warpModeNames(), utf8List({ "Ingen", "Böj", "Sync", "Spegel", "FM", "Vik", "Kross" }) },
        { "filter", filterTypeNames(), utf8List({ "Stege", "Diod", "Skrik", "Svep", "Kam" }) },
        { "lfo shape", lfoShapeNames(),
          utf8List({ "Sinus", "Triangel", "Såg", "Fyrkant", "S&H", "Mjuk", "Studs", "Kaos", "Euklid" }) },
        { "lfo sync", lfoSyncNames(),
          utf8List({ "1/16", "1/8", "1/4", "1/2", "1 takt", "2 takter", "4 takter", "8 takter", "16 takter" }) },
        { "lane rate", laneRateNames(), utf8List({ "1/16", "1/8", "1/16T", "1/32", "1/8T" }) },
        { "delay", delayTimeNames(), utf8List({ "1/16", "1/8", "3/16", "1/4", "3/8", "1/2" }) },
        { "sources", modSourceNames(),
          utf8List({ "-", "LFO 1", "LFO 2", "LFO 3", "LFO 4", "Volym-env", "Env 2", "Env 3", "Velocity", "Ton",
                     "Modhjul", "Makro 1", "Makro 2", "Makro 3", "Makro 4", "Slump", "Rytm 1", "Rytm 2", "Rytm 3" }) },
        { "destinations", modDestinationNames(),
          utf8List({ "A position", "A varp", "A tonhöjd", "A nivå", "B position", "B varp", "B tonhöjd", "B nivå",
                     "Sub", "Brus", "Cutoff", "Resonans", "Drive", "Volym", "Panorering", "Fin" }) },
    };

    for (const auto& c : cases)
    {
        ASSERT_EQ(c.actual.size(), c.expected.size()) << c.name;
        for (int i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(c.actual[i].toStdString(), c.expected[i].toStdString()) << c.name << " " << i;
    }

    // The letters are real UTF-8, not Latin-1 bytes read as text.
    EXPECT_EQ(lfoShapeNames()[2].toStdString(), "S\xc3\xa5g");
    EXPECT_EQ(lfoShapeNames()[2].length(), 3);
    EXPECT_EQ(modDestinationNames()[16], juce::String());
    EXPECT_EQ(modSourceNames()[10], "Modhjul");
    // Every call returns the same list.
    EXPECT_EQ(&modDestinationNames(), &modDestinationNames());
}

TEST(ChoiceLists, ParameterIdBuilders)
{
    EXPECT_EQ(oscParamId(0, "Level"), "aLevel");
    EXPECT_EQ(oscParamId(1, "Level"), "bLevel");
    EXPECT_EQ(oscParamId(7, "On"), "bOn");
    EXPECT_EQ(oscParamId(-1, "On"), "bOn");
    EXPECT_EQ(lfoParamId(0, "Rate"), "lfo1Rate");
    EXPECT_EQ(lfoParamId(3, "EuSteps"), "lfo4EuSteps");
    EXPECT_EQ(envParamId(2, "R"), "env3R");
    EXPECT_EQ(laneParamId(1, "Decay"), "eu2Decay");
}
