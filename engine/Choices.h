#pragma once

#include <array>
#include <cstddef>

// The choices a sound makes, by name. A choice's index is the index of its name in the list the
// parameters offer (wavetableNames, warpModeNames, ...); a Patch holds the choices themselves.

template <typename Choice>
constexpr int choiceIndex(Choice choice)
{
    return static_cast<int>(choice);
}

// How many choices of a kind there are; each kind below gives its own.
template <typename Choice>
inline constexpr int choiceCount = 0;

// The choice at an index, as a choice parameter stores it; an index outside the kind's choices
// takes the nearest end.
template <typename Choice>
constexpr Choice choiceAt(int index)
{
    static_assert(choiceCount<Choice> > 0, "each kind of choice gives its count");
    const int last = choiceCount<Choice> - 1;
    return static_cast<Choice>(index < 0 ? 0 : (index > last ? last : index));
}

// Every choice of a kind in stored order, to loop over: for (FilterType t : allChoices<FilterType>()).
template <typename Choice>
constexpr std::array<Choice, choiceCount<Choice>> allChoices()
{
    static_assert(choiceCount<Choice> > 0, "each kind of choice gives its count");
    std::array<Choice, choiceCount<Choice>> all{};
    for (int i = 0; i < choiceCount<Choice>; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<Choice>(i);
    return all;
}

// The tables of the bank, in its order (OscSettings::table).
enum class BankTable : int { analog, vokal, fm, metall, korpask, additiv, sync, vikt, orgel, glas, kor, bit };
template <>
inline constexpr int choiceCount<BankTable> = choiceIndex(BankTable::bit) + 1;

// Oscillator warp modes (OscSettings::warp); none leaves the oscillator unwarped.
enum class WarpMode : int { none, bend, sync, mirror, fm, fold, crush };
template <>
inline constexpr int choiceCount<WarpMode> = choiceIndex(WarpMode::crush) + 1;

// Filter types (Patch::filterType); scream is "Skrik", sweep "Svep".
enum class FilterType : int { ladder, diode, scream, sweep, comb };
template <>
inline constexpr int choiceCount<FilterType> = choiceIndex(FilterType::comb) + 1;

// LFO shapes (LfoSettings::shape); glide is "Mjuk", sampleHold "S&H".
enum class LfoShape : int { sine, triangle, saw, square, sampleHold, glide, bounce, chaos, euclid };
template <>
inline constexpr int choiceCount<LfoShape> = choiceIndex(LfoShape::euclid) + 1;

// Step rates of the rhythm lanes (LaneSettings::rate): "1/16", "1/8", "1/16T", "1/32", "1/8T".
enum class LaneRate : int { sixteenth, eighth, sixteenthTriplet, thirtySecond, eighthTriplet };
template <>
inline constexpr int choiceCount<LaneRate> = choiceIndex(LaneRate::eighthTriplet) + 1;

// Modulation sources (ModRoute::source). They index the voice's source values and the bits of
// sourcesRead, so they convert to their numbers implicitly; a number becomes a source only through
// choiceAt. Their choice list puts "no source" first: source s is entry s + 1 of modSourceNames.
namespace modSource
{
enum Source : int
{
    lfo1 = 0,          // "LFO 1-4": 0-3
    lfo2,
    lfo3,
    lfo4,
    ampEnvelope = 4,   // "Volym-env"
    env2,
    env3,
    velocity,
    note,              // "Ton"
    wheel,             // "Modhjul"
    macro1 = 10,       // "Makro 1-4": 10-13
    macro2,
    macro3,
    macro4,
    random = 14,       // "Slump"
    lane1 = 15,        // "Rytm 1-3": 15-17
    lane2,
    lane3
};
inline constexpr int count = lane3 + 1;
}
using ModSource = modSource::Source;
template <>
inline constexpr int choiceCount<ModSource> = modSource::count;

// Modulation destinations (ModRoute::destination); like the sources they index the voice's
// values as numbers.
namespace modDest
{
enum Destination : int
{
    aPosition,
    aWarp,
    aPitch,
    aLevel,
    bPosition,
    bWarp,
    bPitch,
    bLevel,
    sub,
    noise,
    cutoff,
    resonance,
    drive,
    volume,
    pan,
    fine  // adds to both pitches; no value of its own
};
inline constexpr int count = fine + 1;
}
using ModDest = modDest::Destination;
template <>
inline constexpr int choiceCount<ModDest> = modDest::count;
