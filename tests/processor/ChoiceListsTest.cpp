/*
 * Checks the display-name lists of every choice kind: the exact UTF-8 text of each entry in index
 * order, and that each enum value or route number points at its own name. utf8List builds expected
 * lists from UTF-8 literals. expectNamed and expectNumbered first check that list size and name
 * count match, so a choice added without a name fails here.
 */
#include "ChoiceLists.h"
#include "Choices.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
// The literals are decoded as UTF-8, so å, ö and ä become single characters, as in the lists under
// test.
juce::StringArray utf8List(std::initializer_list<const char*> entries)
{
    juce::StringArray list;
    for (const char* e : entries)
        list.add(juce::String::fromUTF8(e));
    return list;
}

// The list has one entry per choice of the kind, and each named choice's number is its entry.
template <typename Choice>
void expectNamed(const juce::StringArray& list, std::initializer_list<std::pair<Choice, const char*>> named)
{
    ASSERT_EQ(list.size(), choiceCount<Choice>);
    // The test must name as many choices as the kind has, so any choice left out of the
    // initializer fails the assert.
    ASSERT_EQ(static_cast<int>(named.size()), choiceCount<Choice>);
    for (const auto& [choice, name] : named)
        EXPECT_EQ(list[choiceIndex(choice)], juce::String::fromUTF8(name)) << name;
}

// The same for the plain numbers of the route choices, whose entries start at `first`.
void expectNumbered(const juce::StringArray& list, int first, int count,
                    std::initializer_list<std::pair<int, const char*>> named)
{
    // The list holds `first` leading entries plus one per choice; for sources, entry 0 is the "-"
    // for no source, while destinations start at 0.
    ASSERT_EQ(list.size(), first + count);
    ASSERT_EQ(static_cast<int>(named.size()), count);
    for (const auto& [number, name] : named)
        EXPECT_EQ(list[first + number], juce::String::fromUTF8(name)) << name;
}
}

TEST(ChoiceLists, EntriesByteForByteInIndexOrder)
{
    struct Case
    {
        const char* name;
        // Held by reference, because each name function returns one list every time, which the
        // last check confirms.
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
        // Comparing through toStdString compares UTF-8 bytes, so the same letter stored as another
        // byte sequence still fails.
        ASSERT_EQ(c.actual.size(), c.expected.size()) << c.name;
        for (int i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(c.actual[i].toStdString(), c.expected[i].toStdString()) << c.name << " " << i;
    }

    // The letters are real UTF-8, not Latin-1 bytes read as text.
    EXPECT_EQ(lfoShapeNames()[2].toStdString(), "S\xc3\xa5g");
    // The four UTF-8 bytes of "Såg" form three characters.
    EXPECT_EQ(lfoShapeNames()[2].length(), 3);
    // Index 16 is one past the sixteen destinations, and a juce::StringArray returns an empty
    // string there.
    EXPECT_EQ(modDestinationNames()[16], juce::String());
    // The leading "-" shifts every source up one, so entry 10 is the wheel.
    EXPECT_EQ(modSourceNames()[10], "Modhjul");
    // Every call returns the same list.
    EXPECT_EQ(&modDestinationNames(), &modDestinationNames());
}

TEST(ChoiceLists, TheEngineChoicesNameTheirEntries)
{
    expectNamed<BankTable>(wavetableNames(), {
        { BankTable::analog, "Analog" }, { BankTable::vokal, "Vokal" }, { BankTable::fm, "FM" },
        { BankTable::metall, "Metall" }, { BankTable::korpask, "Korpask" }, { BankTable::additiv, "Additiv" },
        { BankTable::sync, "Sync" }, { BankTable::vikt, "Vikt" }, { BankTable::orgel, "Orgel" },
        { BankTable::glas, "Glas" }, { BankTable::kor, "Kör" }, { BankTable::bit, "Bit" } });
    expectNamed<WarpMode>(warpModeNames(), {
        { WarpMode::none, "Ingen" }, { WarpMode::bend, "Böj" }, { WarpMode::sync, "Sync" },
        { WarpMode::mirror, "Spegel" }, { WarpMode::fm, "FM" }, { WarpMode::fold, "Vik" },
        { WarpMode::crush, "Kross" } });
    expectNamed<FilterType>(filterTypeNames(), {
        { FilterType::ladder, "Stege" }, { FilterType::diode, "Diod" }, { FilterType::scream, "Skrik" },
        { FilterType::sweep, "Svep" }, { FilterType::comb, "Kam" } });
    expectNamed<LfoShape>(lfoShapeNames(), {
        { LfoShape::sine, "Sinus" }, { LfoShape::triangle, "Triangel" }, { LfoShape::saw, "Såg" },
        { LfoShape::square, "Fyrkant" }, { LfoShape::sampleHold, "S&H" }, { LfoShape::glide, "Mjuk" },
        { LfoShape::bounce, "Studs" }, { LfoShape::chaos, "Kaos" }, { LfoShape::euclid, "Euklid" } });

    // Sources follow "no source".
    expectNumbered(modSourceNames(), 1, modSource::count, {
        { modSource::lfo1, "LFO 1" }, { modSource::lfo2, "LFO 2" }, { modSource::lfo3, "LFO 3" },
        { modSource::lfo4, "LFO 4" }, { modSource::ampEnvelope, "Volym-env" }, { modSource::env2, "Env 2" },
        { modSource::env3, "Env 3" }, { modSource::velocity, "Velocity" }, { modSource::note, "Ton" },
        { modSource::wheel, "Modhjul" }, { modSource::macro1, "Makro 1" }, { modSource::macro2, "Makro 2" },
        { modSource::macro3, "Makro 3" }, { modSource::macro4, "Makro 4" }, { modSource::random, "Slump" },
        { modSource::lane1, "Rytm 1" }, { modSource::lane2, "Rytm 2" }, { modSource::lane3, "Rytm 3" } });
    expectNumbered(modDestinationNames(), 0, modDest::count, {
        { modDest::aPosition, "A position" }, { modDest::aWarp, "A varp" }, { modDest::aPitch, "A tonhöjd" },
        { modDest::aLevel, "A nivå" }, { modDest::bPosition, "B position" }, { modDest::bWarp, "B varp" },
        { modDest::bPitch, "B tonhöjd" }, { modDest::bLevel, "B nivå" }, { modDest::sub, "Sub" },
        { modDest::noise, "Brus" }, { modDest::cutoff, "Cutoff" }, { modDest::resonance, "Resonans" },
        { modDest::drive, "Drive" }, { modDest::volume, "Volym" }, { modDest::pan, "Panorering" },
        { modDest::fine, "Fin" } });
}
