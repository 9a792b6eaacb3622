/*
 * Builds, once, the table of host parameter rows and answers lookups in it. Each row holds an ID,
 * display name, kind, range, step, unit and panel section, plus how its plain host value converts
 * to and from a Patch field, an optional modulation destination and the host default. The builders
 * add rows through one TableFill in a fixed order, and that order sets each parameter's position.
 * bind reads the default from a default-constructed Patch through plainValueOf, the inverse of
 * fieldValueOf.
 */
#include "ParameterTable.h"

#include "ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

// Beat lengths of the LFO sync choices by index: plain value 2 means 1 beat.
const float lfoBeatValues[9] = { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f };
// Beat lengths of the delay time choices by index: plain value 2 means 0.75 beat.
const float delayBeatValues[6] = { 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f };

namespace
{
using FieldOf = PatchFieldRef (*)(Patch&, int);

// Each overload fills only the pointer slot of its field's type; plainValueOf then reads the slot
// that the row's conversion implies.
PatchFieldRef ref(float& f) { return { &f, nullptr, nullptr, {} }; }
PatchFieldRef ref(int& i) { return { nullptr, &i, nullptr, {} }; }
PatchFieldRef ref(bool& b) { return { nullptr, nullptr, &b, {} }; }
// Any other field type goes in through ChoiceFieldRef.
template <typename Choice>
PatchFieldRef ref(Choice& c) { return { nullptr, nullptr, nullptr, ChoiceFieldRef(c) }; }

// Index 0 picks OSC A; any other index picks OSC B.
OscSettings& osc(Patch& p, int index)
{
    return index == 0 ? p.oscA : p.oscB;
}

// The table's rows as the builders make them: each in its place, those past the room in a spare row.
struct TableFill
{
    // made counts every row requested, including rows past parameterCount, which all land on the
    // one spare row.
    explicit TableFill(ParameterRows& into) : rows(into) {}

    ParameterRows& rows;
    int made = 0;
    ParameterRow spare;

    ParameterRow& next()
    {
        const int at = made++;
        return at < parameterCount ? rows[static_cast<size_t>(at)] : spare;
    }
};

// The choice index of the table's entry nearest to a beat length.
template <int count>
float beatIndexOf(float beats, const float (&table)[count])
{
    // With the LFO table, 3 beats is 1 away from both 2 and 4, and the earlier entry wins, giving
    // index 3.
    return static_cast<float>(nearestIndex(table, count, beats));
}

// A new sound, whose fields give the host defaults.
const Patch& newPatch()
{
    // Constructed on first call, so defaults come from Patch's own member initialisers.
    static const Patch patch;
    return patch;
}

// The field value a parameter's plain value gives.
float fieldValueOf(float plain, FieldConversion conversion)
{
    // The LFO and delay conversions treat the plain value as a choice index and truncate it; ms to
    // s turns 250 into 0.25; the other conversions pass the value through.
    switch (conversion)
    {
        case FieldConversion::msToS:
            return plain / 1000.0f;
        case FieldConversion::lfoBeats:
            return lfoBeatValues[static_cast<int>(plain)];
        case FieldConversion::delayBeats:
            return delayBeatValues[static_cast<int>(plain)];
        default:
            return plain;
    }
}

// How many entries a choice list offers.
int choiceCountOf(ChoiceList list)
{
    // none gives 0, so a choice row on it would end at -1.
    switch (list)
    {
        case ChoiceList::wavetables: return choiceCount<BankTable>;
        case ChoiceList::warpModes: return choiceCount<WarpMode>;
        case ChoiceList::filterTypes: return choiceCount<FilterType>;
        case ChoiceList::lfoShapes: return choiceCount<LfoShape>;
        case ChoiceList::lfoSync: return static_cast<int>(std::size(lfoBeatValues));
        case ChoiceList::laneRates: return choiceCount<LaneRate>;
        case ChoiceList::delayTimes: return static_cast<int>(std::size(delayBeatValues));
        case ChoiceList::modSources: return 1 + modSource::count;
        case ChoiceList::modDestinations: return modDest::count;
        case ChoiceList::none: break;
    }
    return 0;
}

// Builds the rows of one family member, each fluent setter filling a column.
struct RowBuilder
{
    // Fills rows through the shared TableFill, so rows from every builder land in one sequence.
    TableFill& rows;
    // Put before every row's display name word.
    std::string namePrefix;
    // Callers prefix their field names with it.
    std::string fieldPrefix;
    // Becomes each row's fieldIndex and the index handed to its field function.
    int index = 0;
    // Applies only to rows added after it is set, so callers change it between rows.
    SoundSection section = noSection;

    // Sets only the columns common to every kind; the kind setters add range and step, and bind
    // adds the conversion for number rows.
    ParameterRow& add(ParameterKind kind, const std::string& id, const std::string& nameWord)
    {
        ParameterRow& row = rows.next();
        row.id = id;
        row.name = namePrefix + nameWord;
        row.kind = kind;
        row.fieldIndex = index;
        row.section = section;
        return row;
    }

    ParameterRow& toggle(const std::string& id, const std::string& name)
    {
        auto& row = add(ParameterKind::toggle, id, name);
        row.end = 1.0f;
        row.step = 1.0f;
        row.conversion = FieldConversion::toggle;
        return row;
    }

    // The range ends at the last index: the 9 LFO sync choices give 8.
    ParameterRow& choice(const std::string& id, const std::string& name, ChoiceList list)
    {
        auto& row = add(ParameterKind::choice, id, name);
        row.choices = list;
        row.end = static_cast<float>(choiceCountOf(list) - 1);
        row.step = 1.0f;
        row.conversion = FieldConversion::choice;
        return row;
    }

    // Leaves the conversion unset; every number row is then bound with an explicit one.
    ParameterRow& number(const std::string& id, const std::string& name, float start, float end, ValueUnit unit,
                         float step = 0.0f)
    {
        auto& row = add(ParameterKind::number, id, name);
        row.start = start;
        row.end = end;
        row.step = step;
        row.unit = unit;
        return row;
    }

    // A number row that also records the skew centre.
    ParameterRow& skewed(const std::string& id, const std::string& name, float start, float end, float centre,
                         ValueUnit unit)
    {
        auto& row = number(id, name, start, end, unit);
        row.skewCentre = centre;
        return row;
    }
};

// A row without a Patch field, given its host default.
ParameterRow& withDefault(ParameterRow& row, float plain)
{
    // For rows that nothing binds to a Patch field (route slots, tempo), whose default cannot be
    // read from a new Patch.
    row.parameterDefault = plain;
    return row;
}

// Ties a row to its Patch field; the host default is the field's value in a new Patch.
void bind(ParameterRow& row, FieldOf field, const std::string& fieldName, FieldConversion conversion,
          int modDestination = -1)
{
    // The default is taken last because plainValueOf needs the field and the conversion already in
    // place; a modDestination of -1 means none.
    row.field = field;
    row.fieldName = fieldName;
    row.conversion = conversion;
    row.modDestination = modDestination;
    row.parameterDefault = plainValueOf(row, newPatch());
}

void bind(ParameterRow& row, FieldOf field, const std::string& fieldName)
{
    // Keeps the conversion that toggle() or choice() set, so it suits only those rows.
    bind(row, field, fieldName, row.conversion);
}

using C = FieldConversion;
using U = ValueUnit;

void addOscillator(TableFill& rows, int index)
{
    const bool a = index == 0;
    RowBuilder b{ rows, a ? "Osc A " : "Osc B ", a ? "oscA." : "oscB.", index };
    const std::string f = b.fieldPrefix;
    const auto id = [index](OscParam member) { return oscParamId(index, member); };
    using P = OscParam;
    bind(b.toggle(id(P::on), "på"), [](Patch& p, int i) { return ref(osc(p, i).on); }, f + "on");
    b.section = a ? oscASection : oscBSection;
    bind(b.choice(id(P::table), "tabell", ChoiceList::wavetables), [](Patch& p, int i) { return ref(osc(p, i).table); },
         f + "table");
    bind(b.number(id(P::pos), "position", 0.0f, 1.0f, U::Percent), [](Patch& p, int i) { return ref(osc(p, i).pos); },
         f + "pos", C::copy, a ? modDest::aPosition : modDest::bPosition);
    bind(b.choice(id(P::warp), "varp", ChoiceList::warpModes), [](Patch& p, int i) { return ref(osc(p, i).warp); },
         f + "warp");
    bind(b.number(id(P::warpAmt), "varp-mängd", 0.0f, 1.0f, U::Percent),
         [](Patch& p, int i) { return ref(osc(p, i).warpAmt); }, f + "warpAmt", C::copy,
         a ? modDest::aWarp : modDest::bWarp);
    bind(b.number(id(P::oct), "oktav", -3.0f, 3.0f, U::SignedInteger, 1.0f),
         [](Patch& p, int i) { return ref(osc(p, i).oct); }, f + "oct", C::round);
    bind(b.number(id(P::semi), "halvton", -24.0f, 24.0f, U::Semitones, 1.0f),
         [](Patch& p, int i) { return ref(osc(p, i).semi); }, f + "semi", C::copy,
         a ? modDest::aPitch : modDest::bPitch);
    auto& fine = b.number(id(P::fine), "fin", -100.0f, 100.0f, U::Cents);
    // OSC A's fine tune carries the destination that detunes both oscillators.
    bind(fine, [](Patch& p, int i) { return ref(osc(p, i).fine); }, f + "fine", C::copy, a ? modDest::fine : -1);
    // Runs after bind, which had already written the new Patch's value.
    fine.parameterDefault = 0.0f;  // the host's is in tune; a new Patch's OSC B is not
    bind(b.number(id(P::level), "nivå", 0.0f, 1.0f, U::Percent), [](Patch& p, int i) { return ref(osc(p, i).level); },
         f + "level", C::copy, a ? modDest::aLevel : modDest::bLevel);
    bind(b.number(id(P::uni), "unison", 1.0f, 8.0f, U::Integer, 1.0f),
         [](Patch& p, int i) { return ref(osc(p, i).uni); }, f + "uni", C::round);
    bind(b.number(id(P::detune), "detune", 0.0f, 1.0f, U::Percent),
         [](Patch& p, int i) { return ref(osc(p, i).detune); }, f + "detune", C::copy);
    bind(b.number(id(P::blend), "blend", 0.0f, 1.0f, U::Percent), [](Patch& p, int i) { return ref(osc(p, i).blend); },
         f + "blend", C::copy);
    bind(b.number(id(P::width), "bredd", 0.0f, 1.0f, U::Percent), [](Patch& p, int i) { return ref(osc(p, i).width); },
         f + "width", C::copy);
}

void addSourcesAndFilter(TableFill& rows)
{
    RowBuilder b{ rows, "", "", 0, oscBSection };  // the OSC B panel carries sub and noise
    bind(b.number(paramId::sub, "Sub", 0.0f, 1.0f, U::Percent), [](Patch& p, int) { return ref(p.sub); }, "sub",
         C::copy, modDest::sub);
    bind(b.number(paramId::noise, "Brus", 0.0f, 1.0f, U::Percent), [](Patch& p, int) { return ref(p.noise); }, "noise",
         C::copy, modDest::noise);
    b.section = noSection;
    bind(b.toggle(paramId::filterOn, "Filter på"), [](Patch& p, int) { return ref(p.filterOn); }, "filterOn");
    b.section = filterSection;
    bind(b.choice(paramId::filter, "Filtertyp", ChoiceList::filterTypes),
         [](Patch& p, int) { return ref(p.filterType); }, "filterType");
    bind(b.skewed(paramId::cutoff, "Cutoff", lowestCutoff, 16000.0f, 800.0f, U::Hertz),
         [](Patch& p, int) { return ref(p.cutoff); }, "cutoff", C::copy, modDest::cutoff);
    bind(b.number(paramId::res, "Resonans", 0.0f, highestResonance, U::Percent),
         [](Patch& p, int) { return ref(p.res); }, "res", C::copy, modDest::resonance);
    bind(b.number(paramId::drive, "Drive", 0.0f, 1.0f, U::Percent), [](Patch& p, int) { return ref(p.drive); },
         "drive", C::copy, modDest::drive);
    bind(b.number(paramId::keytrack, "Key-följ", 0.0f, 1.0f, U::Percent),
         [](Patch& p, int) { return ref(p.keytrack); }, "keytrack", C::copy);
    bind(b.number(paramId::fenvAmt, "Filter-env", -1.0f, 1.0f, U::BipolarPercent),
         [](Patch& p, int) { return ref(p.fenvAmt); }, "fenvAmt", C::copy);
    bind(b.number(paramId::warmth, "Värme", 0.0f, 1.0f, U::Percent), [](Patch& p, int) { return ref(p.warmth); },
         "warmth", C::copy);
}

void addEnvelope(TableFill& rows, int index)
{
    const std::string n = std::to_string(index + 1);
    // Index 1 gives names such as "Env 2 attack" and fields such as "env2.attack"; the field
    // functions index p.env by fieldIndex.
    RowBuilder b{ rows, index == 0 ? "Volym-env " : "Env " + n + " ", "env" + n + ".", index };
    const std::string f = b.fieldPrefix;
    const auto id = [index](EnvParam member) { return envParamId(index, member); };
    auto& attack = b.skewed(id(EnvParam::attack), "attack", 1.0f, 5000.0f, 200.0f, U::Milliseconds);
    bind(attack, [](Patch& p, int i) { return ref(p.env[i].attack); }, f + "attack", C::msToS);
    auto& decay = b.skewed(id(EnvParam::decay), "decay", 5.0f, 5000.0f, 400.0f, U::Milliseconds);
    bind(decay, [](Patch& p, int i) { return ref(p.env[i].decay); }, f + "decay", C::msToS);
    auto& sustain = b.number(id(EnvParam::sustain), "sustain", 0.0f, 1.0f, U::Percent);
    bind(sustain, [](Patch& p, int i) { return ref(p.env[i].sustain); }, f + "sustain", C::copy);
    auto& release = b.skewed(id(EnvParam::release), "release", 5.0f, 5000.0f, 400.0f, U::Milliseconds);
    bind(release, [](Patch& p, int i) { return ref(p.env[i].release); }, f + "release", C::msToS);
    // The host's third envelope starts as the second; a new Patch's is slow.
    if (index == 2)
        for (ParameterRow* row : { &attack, &decay, &sustain, &release })
        {
            // The copy reads the same field function with index 1, so the default comes from the
            // second envelope while the real row keeps fieldIndex 2.
            ParameterRow second = *row;
            second.fieldIndex = 1;
            row->parameterDefault = plainValueOf(second, newPatch());
        }
}

void addLfo(TableFill& rows, int index)
{
    const std::string n = std::to_string(index + 1);
    RowBuilder b{ rows, "LFO " + n + " ", "lfo" + n + ".", index, lfoSection };
    const std::string f = b.fieldPrefix;
    const auto id = [index](LfoParam member) { return lfoParamId(index, member); };
    using P = LfoParam;
    bind(b.choice(id(P::shape), "form", ChoiceList::lfoShapes), [](Patch& p, int i) { return ref(p.lfo[i].shape); },
         f + "shape");
    bind(b.toggle(id(P::sync), "synk"), [](Patch& p, int i) { return ref(p.lfo[i].sync); }, f + "sync");
    auto& beats = b.choice(id(P::beats), "takt", ChoiceList::lfoSync);
    bind(beats, [](Patch& p, int i) { return ref(p.lfo[i].beats); }, f + "beats", C::lfoBeats);
    // Plain value 4 is the sync table's index for 4 beats.
    beats.parameterDefault = 4.0f;  // the host's LFOs run four beats, a new Patch's one
    bind(b.skewed(id(P::rate), "fart", 0.02f, 30.0f, 2.0f, U::Hertz), [](Patch& p, int i) { return ref(p.lfo[i].rate); },
         f + "rate", C::copy);
    bind(b.toggle(id(P::retrig), "omstart"), [](Patch& p, int i) { return ref(p.lfo[i].retrig); }, f + "retrig");
    bind(b.number(id(P::smooth), "mjukhet", 0.0f, 1.0f, U::Percent),
         [](Patch& p, int i) { return ref(p.lfo[i].smooth); }, f + "smooth", C::copy);
    bind(b.number(id(P::euHits), "slag", 1.0f, 16.0f, U::Integer, 1.0f),
         [](Patch& p, int i) { return ref(p.lfo[i].euHits); }, f + "euHits", C::whole);
    bind(b.number(id(P::euSteps), "steg", 1.0f, 16.0f, U::Integer, 1.0f),
         [](Patch& p, int i) { return ref(p.lfo[i].euSteps); }, f + "euSteps", C::atLeastOne);
}

void addLane(TableFill& rows, int index)
{
    const std::string n = std::to_string(index + 1);
    RowBuilder b{ rows, "Rytm " + n + " ", "lane" + n + ".", index, rhythmSection };
    const std::string f = b.fieldPrefix;
    const auto id = [index](LaneParam member) { return laneParamId(index, member); };
    using P = LaneParam;
    bind(b.toggle(id(P::on), "på"), [](Patch& p, int i) { return ref(p.lanes[i].on); }, f + "on");
    bind(b.number(id(P::steps), "steg", 1.0f, 32.0f, U::Integer, 1.0f),
         [](Patch& p, int i) { return ref(p.lanes[i].steps); }, f + "steps", C::atLeastOne);
    bind(b.number(id(P::hits), "slag", 0.0f, 32.0f, U::Integer, 1.0f),
         [](Patch& p, int i) { return ref(p.lanes[i].hits); }, f + "hits", C::whole);
    bind(b.number(id(P::rot), "rotation", 0.0f, 31.0f, U::Integer, 1.0f),
         [](Patch& p, int i) { return ref(p.lanes[i].rot); }, f + "rot", C::whole);
    bind(b.choice(id(P::rate), "takt", ChoiceList::laneRates), [](Patch& p, int i) { return ref(p.lanes[i].rate); },
         f + "rate");
    bind(b.skewed(id(P::decay), "decay", 10.0f, 1500.0f, 150.0f, U::Milliseconds),
         [](Patch& p, int i) { return ref(p.lanes[i].decay); }, f + "decay", C::msToS);
}

void addRouteSlot(TableFill& rows, int index)
{
    const std::string n = std::to_string(index + 1);
    // Route slot rows are not bound, so only their IDs, ranges and defaults come from here; the
    // destination defaults to the cutoff's index.
    RowBuilder b{ rows, "Mod " + n + " ", "", index, routeSection };
    withDefault(b.choice(routeParamId(index, RouteParam::source), "källa", ChoiceList::modSources), 0.0f);
    withDefault(b.choice(routeParamId(index, RouteParam::destination), "mål", ChoiceList::modDestinations),
                static_cast<float>(modDest::cutoff));
    withDefault(b.number(routeParamId(index, RouteParam::amount), "mängd", -1.0f, 1.0f, U::BipolarPercent), 0.0f);
}

void addMacro(TableFill& rows, int index)
{
    const std::string n = std::to_string(index + 1);
    // The empty name word leaves the display name as "Makro 1" with no trailing space.
    RowBuilder b{ rows, "Makro " + n, "", index };
    bind(b.number(macroParamId(index), "", 0.0f, 1.0f, U::Percent), [](Patch& p, int i) { return ref(p.macros[i]); },
         "macro" + n, C::copy);
}

void addVoiceLevelAndEffects(TableFill& rows)
{
    RowBuilder b{ rows, "", "", 0 };
    bind(b.toggle(paramId::mono, "Mono"), [](Patch& p, int) { return ref(p.mono); }, "mono");
    bind(b.skewed(paramId::glide, "Glid", 0.0f, 500.0f, 80.0f, U::Milliseconds),
         [](Patch& p, int) { return ref(p.glide); }, "glide", C::msToS);
    // The volume knob carries the volume modulation destination.
    bind(b.number(paramId::level, "Volym", 0.0f, 1.5f, U::Percent), [](Patch& p, int) { return ref(p.level); }, "level",
         C::copy, modDest::volume);
    b.section = effectSection;
    bind(b.number(paramId::dist, "Distorsion", 0.0f, 1.0f, U::Percent), [](Patch& p, int) { return ref(p.dist); },
         "dist", C::copy);
    bind(b.number(paramId::chorus, "Chorus", 0.0f, 1.0f, U::Percent), [](Patch& p, int) { return ref(p.chorus); },
         "chorus", C::copy);
    bind(b.number(paramId::delayMix, "Eko", 0.0f, 0.6f, U::Percent), [](Patch& p, int) { return ref(p.delayMix); },
         "delayMix", C::copy);
    bind(b.number(paramId::delayFb, "Eko-återkoppling", 0.0f, 0.65f, U::Percent),
         [](Patch& p, int) { return ref(p.delayFb); }, "delayFb", C::copy);
    bind(b.choice(paramId::delayTime, "Eko-tid", ChoiceList::delayTimes),
         [](Patch& p, int) { return ref(p.delayTime); }, "delayTime", C::delayBeats);
    bind(b.number(paramId::revMix, "Rum", 0.0f, 0.6f, U::Percent), [](Patch& p, int) { return ref(p.revMix); },
         "revMix", C::copy);
    bind(b.number(paramId::revSize, "Rum-storlek", 0.0f, 1.0f, U::Percent), [](Patch& p, int) { return ref(p.revSize); },
         "revSize", C::copy);
    b.section = noSection;
    // Default tempo 126 bpm in steps of 0.1.
    withDefault(b.number(paramId::bpm, "Internt tempo", 60.0f, 180.0f, U::Decimal, 0.1f), 126.0f);
}

struct Table
{
    // The fixed rows that TableFill writes into.
    ParameterRows rows;
    // How many rows the builders asked for, which can exceed the room in rows.
    int made = 0;
};

Table buildTable()
{
    // The order of the calls below is the order of the rows, and so the order of the parameters.
    Table built;
    TableFill fill{ built.rows };
    for (int i = 0; i < oscillatorCount; ++i)
        addOscillator(fill, i);
    addSourcesAndFilter(fill);
    for (int i = 0; i < envelopeCount; ++i)
        addEnvelope(fill, i);
    for (int i = 0; i < lfoCount; ++i)
        addLfo(fill, i);
    for (int i = 0; i < laneCount; ++i)
        addLane(fill, i);
    // Magi sits between the lanes and the route slots, in the rhythm section.
    RowBuilder magi{ fill, "", "", 0, rhythmSection };
    bind(magi.number(paramId::magi, "Magi", 0.0f, 1.0f, U::Percent), [](Patch& p, int) { return ref(p.magi); }, "magi",
         C::copy);
    for (int i = 0; i < routeSlotCount; ++i)
        addRouteSlot(fill, i);
    for (int i = 0; i < macroCount; ++i)
        addMacro(fill, i);
    addVoiceLevelAndEffects(fill);
    built.made = fill.made;
    return built;
}

const Table& table()
{
    // A function-local static, initialised once even if first reached from several threads.
    static const Table built = buildTable();
    return built;
}

// Built while the library loads: the audio thread reads the table (ParameterBridge), and building
// it there would allocate. Readers during static initialisation build it on first use whatever
// the order.
[[maybe_unused]] const bool tableBuiltAtLoad = table().made > 0;
}

const ParameterRows& parameterTable()
{
    return table().rows;
}

int parameterRowsBuilt()
{
    // Compared with parameterCount, this shows whether the builders made more rows than fit.
    return table().made;
}

bool FieldRange::holds(double value) const
{
    // Rejects NaN (the comparison fails) and magnitudes beyond float's range before the cast.
    if (!(std::abs(value) <= std::numeric_limits<float>::max()))
        return false;
    const auto received = static_cast<float>(value);
    // Compared as float, so a double that rounds onto an end still counts as inside.
    return received >= lowest && received <= highest;
}

// Every conversion keeps the order of values, so the ends of the range give the field's ends.
FieldRange ParameterRow::fieldRange() const
{
    // An attack row of 1 to 5000 ms gives 0.001 to 5 s; an LFO sync row of 0 to 8 gives 0.25 to 64
    // beats.
    return { fieldValueOf(start, conversion), fieldValueOf(end, conversion) };
}

const ParameterRow* findParameterRow(const std::string& id)
{
    const auto& rows = parameterTable();
    // A linear search by ID over the whole table.
    const auto it = std::find_if(rows.begin(), rows.end(), [&id](const ParameterRow& row) { return row.id == id; });
    // A pointer into the static table, kept for the program's lifetime; null when no row has the
    // ID.
    return it != rows.end() ? &rows[static_cast<size_t>(it - rows.begin())] : nullptr;
}

int modDestinationOf(const std::string& id)
{
    const ParameterRow* row = findParameterRow(id);
    // -1 both for an unknown ID and for a row without a modulation destination.
    return row != nullptr ? row->modDestination : -1;
}

float plainValueOf(const ParameterRow& row, const Patch& patch)
{
    // The field is only read.
    const PatchFieldRef field = row.fieldOf(const_cast<Patch&>(patch));
    // Each case reads the pointer slot that ref filled for that field's type, so a row's
    // conversion has to match its field's type.
    switch (row.conversion)
    {
        case FieldConversion::toggle: return *field.flag ? 1.0f : 0.0f;
        case FieldConversion::choice: return static_cast<float>(field.choice.index());
        case FieldConversion::whole:
        case FieldConversion::round:
        case FieldConversion::atLeastOne: return static_cast<float>(*field.whole);
        // A field of 0.25 s gives 250.
        case FieldConversion::msToS: return *field.number * 1000.0f;
        // Beat fields map to the nearest table entry, so a length between entries still gives a
        // valid index.
        case FieldConversion::lfoBeats: return beatIndexOf(*field.number, lfoBeatValues);
        case FieldConversion::delayBeats: return beatIndexOf(*field.number, delayBeatValues);
        // Copy falls out of the switch and reads the number unchanged.
        case FieldConversion::copy: break;
    }
    return *field.number;
}

int nearestIndex(const float* table, int count, float x)
{
    // The first minimum wins on a tie. No entries gives 0, and a NaN x also gives 0, since every
    // distance comparison fails.
    float bestDistance = 1.0e9f;
    int best = 0;
    for (int i = 0; i < count; ++i)
    {
        const float distance = std::abs(table[i] - x);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}
