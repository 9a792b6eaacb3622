/*
 * Builds the name lists that choice parameters offer, each as a function-local static made from
 * UTF-8 literals on its first call and shared after that. Lists for the choices the engine numbers
 * go through choiceNames, whose static_assert stops the build when the count of names differs from
 * the engine's count of choices. choiceListNames maps a ChoiceList to one of these lists, and
 * truncatedToInt turns stored numbers into ints.
 */
#include "ChoiceLists.h"

#include "Choices.h"

#include <cstddef>

namespace
{
template <std::size_t Count>
juce::StringArray fromUtf8(const char* const (&entries)[Count])
{
    juce::StringArray list;
    for (const char* entry : entries)
        list.add(juce::String::fromUTF8(entry));
    return list;
}

// The names of the choices the engine numbers, one per choice in their order.
template <int Choices, std::size_t Count>
juce::StringArray choiceNames(const char* const (&entries)[Count])
{
    // Count is deduced from the length of the braced list, so a missing or extra name fails to
    // compile rather than shifting indices.
    static_assert(Count == Choices, "one name per choice");
    return fromUtf8(entries);
}
}

const juce::StringArray& wavetableNames()
{
    static const juce::StringArray list = choiceNames<choiceCount<BankTable>>(
        { "Analog", "Vokal", "FM", "Metall", "Korpask", "Additiv", "Sync", "Vikt", "Orgel", "Glas", "Kör", "Bit" });
    return list;
}

const juce::StringArray& warpModeNames()
{
    static const juce::StringArray list =
        choiceNames<choiceCount<WarpMode>>({ "Ingen", "Böj", "Sync", "Spegel", "FM", "Vik", "Kross" });
    return list;
}

const juce::StringArray& filterTypeNames()
{
    static const juce::StringArray list =
        choiceNames<choiceCount<FilterType>>({ "Stege", "Diod", "Skrik", "Svep", "Kam" });
    return list;
}

const juce::StringArray& lfoShapeNames()
{
    static const juce::StringArray list = choiceNames<choiceCount<LfoShape>>(
        { "Sinus", "Triangel", "Såg", "Fyrkant", "S&H", "Mjuk", "Studs", "Kaos", "Euklid" });
    return list;
}

const juce::StringArray& lfoSyncNames()
{
    // This list, like the lane-rate and delay lists, goes straight to fromUtf8, so its length is
    // checked against no count here.
    static const juce::StringArray list = fromUtf8({ "1/16", "1/8", "1/4", "1/2", "1 takt", "2 takter", "4 takter",
                                                     "8 takter", "16 takter" });
    return list;
}

const juce::StringArray& laneRateNames()
{
    static const juce::StringArray list = fromUtf8({ "1/16", "1/8", "1/16T", "1/32", "1/8T" });
    return list;
}

const juce::StringArray& delayTimeNames()
{
    static const juce::StringArray list = fromUtf8({ "1/16", "1/8", "3/16", "1/4", "3/8", "1/2" });
    return list;
}

const juce::StringArray& modSourceNames()
{
    // The leading "-" entry takes index 0, which is why the size is 1 + modSource::count: "LFO 1"
    // at index 1 names engine source 0.
    static const juce::StringArray list = choiceNames<1 + modSource::count>(
        { "-", "LFO 1", "LFO 2", "LFO 3", "LFO 4", "Volym-env", "Env 2", "Env 3", "Velocity", "Ton", "Modhjul",
          "Makro 1", "Makro 2", "Makro 3", "Makro 4", "Slump", "Rytm 1", "Rytm 2", "Rytm 3" });
    return list;
}

const juce::StringArray& modDestinationNames()
{
    static const juce::StringArray list = choiceNames<modDest::count>(
        { "A position", "A varp", "A tonhöjd", "A nivå", "B position", "B varp", "B tonhöjd", "B nivå", "Sub",
          "Brus", "Cutoff", "Resonans", "Drive", "Volym", "Panorering", "Fin" });
    return list;
}

const juce::StringArray& choiceListNames(ChoiceList list)
{
    // It is returned by reference, so it must be static to outlive every caller.
    static const juce::StringArray none;
    switch (list)
    {
        case ChoiceList::wavetables: return wavetableNames();
        case ChoiceList::warpModes: return warpModeNames();
        case ChoiceList::filterTypes: return filterTypeNames();
        case ChoiceList::lfoShapes: return lfoShapeNames();
        case ChoiceList::lfoSync: return lfoSyncNames();
        case ChoiceList::laneRates: return laneRateNames();
        case ChoiceList::delayTimes: return delayTimeNames();
        case ChoiceList::modSources: return modSourceNames();
        case ChoiceList::modDestinations: return modDestinationNames();
        // ChoiceList::none, and any value outside the enum, fall through to the empty list.
        case ChoiceList::none: break;
    }
    return none;
}

int truncatedToInt(double value)
{
    // NaN is the only double that is not equal to itself; it reads 0 rather than reaching the
    // cast.
    if (!(value == value))
        return 0;
    // The clamp keeps even infinities within int range before the cast drops the fraction toward
    // zero: -2.7 gives -2, and 5e12 gives 1000000000.
    return static_cast<int>(juce::jlimit(-1.0e9, 1.0e9, value));
}
