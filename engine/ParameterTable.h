#pragma once

#include "ParameterIds.h"
#include "Patch.h"

#include <array>
#include <string>

// Beat lengths behind the LFO "Beats" and the echo-time choices, by choice index.
extern const float lfoBeatValues[9];
extern const float delayBeatValues[6];

// Sections of the sound that a section die re-rolls (SoundVariation.h), numbered as the panels
// number them.
enum SoundSection
{
    noSection = 0,
    oscASection = 1,
    oscBSection = 2,
    filterSection = 3,
    rhythmSection = 4,
    lfoSection = 5,
    routeSection = 6,
    effectSection = 7
};

// How a number parameter's plain value is written as text.
enum class ValueUnit : int
{
    Percent = 0,
    Hertz = 1,
    Milliseconds = 2,
    Semitones = 3,
    Cents = 4,
    Integer = 5,
    SignedInteger = 6,
    Decimal = 7,
    BipolarPercent = 8
};

enum class ParameterKind
{
    toggle,
    choice,
    number
};

// The choice list a choice parameter offers (ChoiceLists.h).
enum class ChoiceList
{
    none,
    wavetables,
    warpModes,
    filterTypes,
    lfoShapes,
    lfoSync,
    laneRates,
    delayTimes,
    modSources,
    modDestinations
};

// How a Patch field holds the parameter's plain value.
enum class FieldConversion
{
    copy,        // float as it is
    toggle,      // bool, on above 0.5
    choice,      // the choice at the index toward zero, held to the choices (choiceAt)
    whole,       // int, toward zero
    round,       // int, halves away from zero
    atLeastOne,  // int, toward zero, at least 1
    msToS,       // milliseconds to seconds
    lfoBeats,    // choice index to beats (lfoBeatValues)
    delayBeats   // choice index to beats (delayBeatValues)
};

// A choice field of any kind (BankTable, FilterType, ...), read and written as its choice's index.
class ChoiceFieldRef
{
public:
    ChoiceFieldRef() = default;

    template <typename Choice>
    explicit ChoiceFieldRef(Choice& field)
        : address(&field),
          read([](const void* f) { return choiceIndex(*static_cast<const Choice*>(f)); }),
          write([](void* f, int index) { *static_cast<Choice*>(f) = choiceAt<Choice>(index); })
    {
    }

    bool isSet() const { return address != nullptr; }
    const void* field() const { return address; }
    int index() const { return read(address); }
    // An index outside the field's choices takes the nearest end.
    void setIndex(int index) const { write(address, index); }

private:
    void* address = nullptr;
    int (*read)(const void*) = nullptr;
    void (*write)(void*, int) = nullptr;
};

// The Patch field behind a parameter: exactly one pointer or the choice is set.
struct PatchFieldRef
{
    float* number = nullptr;
    int* whole = nullptr;
    bool* flag = nullptr;
    ChoiceFieldRef choice;

    // Stores a value given in the field's own unit: an int takes it toward zero, a choice the
    // index toward zero, a bool is on above 0.5.
    void set(float value) const
    {
        if (number != nullptr)
            *number = value;
        else if (whole != nullptr)
            *whole = static_cast<int>(value);
        else if (choice.isSet())
            choice.setIndex(static_cast<int>(value));
        else
            *flag = value > 0.5f;
    }

    // The field's address, whichever kind it is.
    const void* address() const
    {
        if (number != nullptr)
            return number;
        if (whole != nullptr)
            return whole;
        return flag != nullptr ? static_cast<const void*>(flag) : choice.field();
    }
};

// The values a Patch field takes, in the field's own unit (seconds, beats).
struct FieldRange
{
    float lowest = 0.0f;
    float highest = 0.0f;

    // Whether the value, as the float the field receives, lies within the range; false for NaN
    // and for values beyond float.
    bool holds(double value) const;
};

// One host parameter and the Patch field it sets.
struct ParameterRow
{
    std::string id;
    std::string name;  // UTF-8
    ParameterKind kind = ParameterKind::number;
    float start = 0.0f;  // plain range; a choice's runs from 0 to the last index of its list
    float end = 1.0f;
    float step = 0.0f;
    float skewCentre = 0.0f;  // 0 for a linear range
    // Plain value; a choice's index, a toggle's 0 or 1. A row with a field takes it from a new
    // Patch unless the host's default differs.
    float parameterDefault = 0.0f;
    ValueUnit unit = ValueUnit::Percent;
    ChoiceList choices = ChoiceList::none;

    // The Patch field: none for the route slots and "bpm". fieldIndex picks the oscillator,
    // envelope, LFO, lane or macro of a family.
    PatchFieldRef (*field)(Patch&, int) = nullptr;
    int fieldIndex = 0;
    FieldConversion conversion = FieldConversion::copy;
    std::string fieldName;  // as the render tool names it, e.g. "oscA.table", "env1.attack"

    // The section die that re-rolls this parameter.
    SoundSection section = noSection;

    // The modulation destination that moves this parameter's sound, or -1.
    int modDestination = -1;

    PatchFieldRef fieldOf(Patch& patch) const { return field(patch, fieldIndex); }

    // The parameter's range as the Patch field's values; only for rows with a field.
    FieldRange fieldRange() const;
};

// Range ends that the modulated values keep to as well.
constexpr float lowestCutoff = 20.0f;    // Hz
constexpr float highestResonance = 0.98f;

// How many of each numbered family a sound has.
constexpr int oscillatorCount = 2;
constexpr int envelopeCount = 3;
constexpr int lfoCount = 4;
constexpr int laneCount = 3;
constexpr int routeSlotCount = 16;
constexpr int macroCount = 4;

// The table's rows in order: the oscillators; sub, noise and the filter's eight; the envelopes, LFOs
// and lanes; "magi"; the route slots (three rows each: source, destination, amount); the macros;
// mono, glide, level, the seven effect rows and "bpm".
constexpr int sourceAndFilterRowCount = 10;
constexpr int voiceAndEffectRowCount = 11;
constexpr int firstRouteRow = oscillatorCount * memberCount<OscParam> + sourceAndFilterRowCount
                              + envelopeCount * memberCount<EnvParam> + lfoCount * memberCount<LfoParam>
                              + laneCount * memberCount<LaneParam> + 1;  // and "magi"
constexpr int parameterCount =
    firstRouteRow + routeSlotCount * memberCount<RouteParam> + macroCount + voiceAndEffectRowCount;

using ParameterRows = std::array<ParameterRow, parameterCount>;

// The host parameters in the order the host lists them; built once, while the library loads.
const ParameterRows& parameterTable();

// How many rows the table's builders made: parameterCount when the counts above are right. Rows
// past the table's room are made and dropped.
int parameterRowsBuilt();

// The row of an ID; nullptr for an unknown one.
const ParameterRow* findParameterRow(const std::string& id);

// The modulation destination of a parameter's row; -1 for none or an unknown ID.
int modDestinationOf(const std::string& id);

// The parameter's plain value for a row's Patch field (the row has one).
float plainValueOf(const ParameterRow& row, const Patch& patch);

// Index of the entry nearest to x; the lowest index wins a tie, an empty table gives 0.
int nearestIndex(const float* table, int count, float x);
