#pragma once

#include <array>
#include <cstddef>

// The choices a sound makes, by name. A sound stores each choice as a number: the index of the
// choice's name in the list the parameters offer (wavetableNames, warpModeNames, ...).

template <typename Choice>
constexpr int choiceIndex(Choice choice)
{
    return static_cast<int>(choice);
}

// How many choices of a kind there are; each kind below gives its own.
template <typename Choice>
inline constexpr int choiceCount = 0;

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

// Modulation sources, as numbered in a ModRoute. They index the voice's source values and the
// bits of sourcesRead, so they stay plain numbers. Their choice list puts "no source" first:
// source s is entry s + 1 of modSourceNames.
namespace modSource
{
enum : int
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
    lane3,
    count = 18
};
}

// Modulation destinations, as numbered in a ModRoute; they index the voice's destination values.
namespace modDest
{
enum : int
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
    fine,  // adds to both pitches; no value of its own
    count
};
}
