#include "ParameterTable.h"

#include "ParameterIds.h"
#include "RhythmLanes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

const float lfoBeatValues[9] = { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f };
const float delayBeatValues[6] = { 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f };

namespace
{
using Rows = std::vector<ParameterRow>;
using FieldOf = PatchFieldRef (*)(Patch&, int);

PatchFieldRef ref(float& f) { return { &f, nullptr, nullptr }; }
PatchFieldRef ref(int& i) { return { nullptr, &i, nullptr }; }
PatchFieldRef ref(bool& b) { return { nullptr, nullptr, &b }; }

OscSettings& osc(Patch& p, int index)
{
    return index == 0 ? p.oscA : p.oscB;
}

// The field value a parameter's plain value gives, for the defaults of a new Patch.
float fieldValueOf(float plain, FieldConversion conversion)
{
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
    switch (list)
    {
        case ChoiceList::wavetables: return choiceCount<BankTable>;
        case ChoiceList::warpModes: return choiceCount<WarpMode>;
        case ChoiceList::filterTypes: return choiceCount<FilterType>;
        case ChoiceList::lfoShapes: return choiceCount<LfoShape>;
        case ChoiceList::lfoSync: return static_cast<int>(std::size(lfoBeatValues));
        case ChoiceList::laneRates: return static_cast<int>(std::size(laneStepsPerBeat));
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
    Rows& rows;
    std::string namePrefix;
    std::string fieldPrefix;
    int index = 0;
    SoundSection section = noSection;

    ParameterRow& add(ParameterKind kind, const std::string& id, const std::string& nameWord)
    {
        ParameterRow row;
        row.id = id;
        row.name = namePrefix + nameWord;
        row.kind = kind;
        row.fieldIndex = index;
        row.section = section;
        rows.push_back(row);
        return rows.back();  // stays put: the table reserves all its rows first
    }

    ParameterRow& toggle(const std::string& id, const std::string& name, bool on)
    {
        auto& row = add(ParameterKind::toggle, id, name);
        row.end = 1.0f;
        row.step = 1.0f;
        row.parameterDefault = on ? 1.0f : 0.0f;
        row.conversion = FieldConversion::toggle;
        return row;
    }

    ParameterRow& choice(const std::string& id, const std::string& name, ChoiceList list, int defaultIndex)
    {
        auto& row = add(ParameterKind::choice, id, name);
        row.choices = list;
        row.end = static_cast<float>(choiceCountOf(list) - 1);
        row.step = 1.0f;
        row.parameterDefault = static_cast<float>(defaultIndex);
        row.conversion = FieldConversion::whole;
        return row;
    }

    ParameterRow& number(const std::string& id, const std::string& name, float start, float end, float defaultValue,
                         ValueUnit unit, float step = 0.0f)
    {
        auto& row = add(ParameterKind::number, id, name);
        row.start = start;
        row.end = end;
        row.step = step;
        row.parameterDefault = defaultValue;
        row.unit = unit;
        return row;
    }

    ParameterRow& skewed(const std::string& id, const std::string& name, float start, float end, float centre,
                         float defaultValue, ValueUnit unit)
    {
        auto& row = number(id, name, start, end, defaultValue, unit);
        row.skewCentre = centre;
        return row;
    }
};

// Ties a row to its Patch field; the field's default follows from the parameter's unless given.
void bind(ParameterRow& row, FieldOf field, const std::string& fieldName, FieldConversion conversion,
          int modDestination = -1)
{
    row.field = field;
    row.fieldName = fieldName;
    row.conversion = conversion;
    row.patchDefault = fieldValueOf(row.parameterDefault, conversion);
    row.modDestination = modDestination;
}

void bind(ParameterRow& row, FieldOf field, const std::string& fieldName)
{
    bind(row, field, fieldName, row.conversion);
}

using C = FieldConversion;
using U = ValueUnit;

void addOscillator(Rows& rows, int index)
{
    const bool a = index == 0;
    RowBuilder b{ rows, a ? "Osc A " : "Osc B ", a ? "oscA." : "oscB.", index };
    const std::string f = b.fieldPrefix;
    const auto id = [index](OscParam member) { return oscParamId(index, member); };
    using P = OscParam;
    bind(b.toggle(id(P::on), "på", true), [](Patch& p, int i) { return ref(osc(p, i).on); }, f + "on");
    b.section = a ? oscASection : oscBSection;
    bind(b.choice(id(P::table), "tabell", ChoiceList::wavetables, 0),
         [](Patch& p, int i) { return ref(osc(p, i).table); }, f + "table");
    bind(b.number(id(P::pos), "position", 0.0f, 1.0f, 0.0f, U::Percent),
         [](Patch& p, int i) { return ref(osc(p, i).pos); }, f + "pos", C::copy,
         a ? modDest::aPosition : modDest::bPosition);
    bind(b.choice(id(P::warp), "varp", ChoiceList::warpModes, 0), [](Patch& p, int i) { return ref(osc(p, i).warp); },
         f + "warp");
    bind(b.number(id(P::warpAmt), "varp-mängd", 0.0f, 1.0f, 0.0f, U::Percent),
         [](Patch& p, int i) { return ref(osc(p, i).warpAmt); }, f + "warpAmt", C::copy,
         a ? modDest::aWarp : modDest::bWarp);
    bind(b.number(id(P::oct), "oktav", -3.0f, 3.0f, 0.0f, U::SignedInteger, 1.0f),
         [](Patch& p, int i) { return ref(osc(p, i).oct); }, f + "oct", C::round);
    bind(b.number(id(P::semi), "halvton", -24.0f, 24.0f, 0.0f, U::Semitones, 1.0f),
         [](Patch& p, int i) { return ref(osc(p, i).semi); }, f + "semi", C::copy,
         a ? modDest::aPitch : modDest::bPitch);
    auto& fine = b.number(id(P::fine), "fin", -100.0f, 100.0f, 0.0f, U::Cents);
    // OSC A's fine tune carries the destination that detunes both oscillators.
    bind(fine, [](Patch& p, int i) { return ref(osc(p, i).fine); }, f + "fine", C::copy, a ? modDest::fine : -1);
    if (!a)
        fine.patchDefault = 7.0f;
    bind(b.number(id(P::level), "nivå", 0.0f, 1.0f, a ? 0.8f : 0.0f, U::Percent),
         [](Patch& p, int i) { return ref(osc(p, i).level); }, f + "level", C::copy,
         a ? modDest::aLevel : modDest::bLevel);
    bind(b.number(id(P::uni), "unison", 1.0f, 8.0f, 1.0f, U::Integer, 1.0f),
         [](Patch& p, int i) { return ref(osc(p, i).uni); }, f + "uni", C::round);
    bind(b.number(id(P::detune), "detune", 0.0f, 1.0f, 0.2f, U::Percent),
         [](Patch& p, int i) { return ref(osc(p, i).detune); }, f + "detune", C::copy);
    bind(b.number(id(P::blend), "blend", 0.0f, 1.0f, 0.6f, U::Percent),
         [](Patch& p, int i) { return ref(osc(p, i).blend); }, f + "blend", C::copy);
    bind(b.number(id(P::width), "bredd", 0.0f, 1.0f, 0.6f, U::Percent),
         [](Patch& p, int i) { return ref(osc(p, i).width); }, f + "width", C::copy);
}

void addSourcesAndFilter(Rows& rows)
{
    RowBuilder b{ rows, "", "", 0, oscBSection };  // the OSC B panel carries sub and noise
    bind(b.number(paramId::sub, "Sub", 0.0f, 1.0f, 0.0f, U::Percent),
         [](Patch& p, int) { return ref(p.sub); }, "sub", C::copy, modDest::sub);
    bind(b.number(paramId::noise, "Brus", 0.0f, 1.0f, 0.0f, U::Percent),
         [](Patch& p, int) { return ref(p.noise); }, "noise", C::copy, modDest::noise);
    b.section = noSection;
    bind(b.toggle(paramId::filterOn, "Filter på", true), [](Patch& p, int) { return ref(p.filterOn); }, "filterOn");
    b.section = filterSection;
    bind(b.choice(paramId::filter, "Filtertyp", ChoiceList::filterTypes, 0),
         [](Patch& p, int) { return ref(p.filterType); }, "filterType");
    bind(b.skewed(paramId::cutoff, "Cutoff", 20.0f, 16000.0f, 800.0f, 3000.0f, U::Hertz),
         [](Patch& p, int) { return ref(p.cutoff); }, "cutoff", C::copy, modDest::cutoff);
    bind(b.number(paramId::res, "Resonans", 0.0f, 0.98f, 0.2f, U::Percent),
         [](Patch& p, int) { return ref(p.res); }, "res", C::copy, modDest::resonance);
    bind(b.number(paramId::drive, "Drive", 0.0f, 1.0f, 0.1f, U::Percent),
         [](Patch& p, int) { return ref(p.drive); }, "drive", C::copy, modDest::drive);
    bind(b.number(paramId::keytrack, "Key-följ", 0.0f, 1.0f, 0.4f, U::Percent),
         [](Patch& p, int) { return ref(p.keytrack); }, "keytrack", C::copy);
    bind(b.number(paramId::fenvAmt, "Filter-env", -1.0f, 1.0f, 0.0f, U::BipolarPercent),
         [](Patch& p, int) { return ref(p.fenvAmt); }, "fenvAmt", C::copy);
    bind(b.number(paramId::warmth, "Värme", 0.0f, 1.0f, 0.35f, U::Percent), [](Patch& p, int) { return ref(p.warmth); },
         "warmth", C::copy);
}

void addEnvelope(Rows& rows, int index)
{
    const std::string n = std::to_string(index + 1);
    RowBuilder b{ rows, index == 0 ? "Volym-env " : "Env " + n + " ", "env" + n + ".", index };
    const std::string f = b.fieldPrefix;
    const auto id = [index](EnvParam member) { return envParamId(index, member); };
    auto& attack = b.skewed(id(EnvParam::attack), "attack", 1.0f, 5000.0f, 200.0f, 3.0f, U::Milliseconds);
    bind(attack, [](Patch& p, int i) { return ref(p.env[i].attack); }, f + "attack", C::msToS);
    auto& decay = b.skewed(id(EnvParam::decay), "decay", 5.0f, 5000.0f, 400.0f, 300.0f, U::Milliseconds);
    bind(decay, [](Patch& p, int i) { return ref(p.env[i].decay); }, f + "decay", C::msToS);
    auto& sustain = b.number(id(EnvParam::sustain), "sustain", 0.0f, 1.0f, index == 0 ? 0.7f : 0.0f, U::Percent);
    bind(sustain, [](Patch& p, int i) { return ref(p.env[i].sustain); }, f + "sustain", C::copy);
    auto& release = b.skewed(id(EnvParam::release), "release", 5.0f, 5000.0f, 400.0f, 200.0f, U::Milliseconds);
    bind(release, [](Patch& p, int i) { return ref(p.env[i].release); }, f + "release", C::msToS);
    if (index == 2)  // a new Patch's third envelope is slow
    {
        attack.patchDefault = 0.5f;
        decay.patchDefault = 1.0f;
        sustain.patchDefault = 0.5f;
        release.patchDefault = 1.0f;
    }
}

void addLfo(Rows& rows, int index)
{
    const std::string n = std::to_string(index + 1);
    RowBuilder b{ rows, "LFO " + n + " ", "lfo" + n + ".", index, lfoSection };
    const std::string f = b.fieldPrefix;
    const auto id = [index](LfoParam member) { return lfoParamId(index, member); };
    using P = LfoParam;
    bind(b.choice(id(P::shape), "form", ChoiceList::lfoShapes, 0), [](Patch& p, int i) { return ref(p.lfo[i].shape); },
         f + "shape");
    bind(b.toggle(id(P::sync), "synk", true), [](Patch& p, int i) { return ref(p.lfo[i].sync); }, f + "sync");
    auto& beats = b.choice(id(P::beats), "takt", ChoiceList::lfoSync, 4);
    bind(beats, [](Patch& p, int i) { return ref(p.lfo[i].beats); }, f + "beats", C::lfoBeats);
    beats.patchDefault = 1.0f;  // a new Patch's LFOs run one beat
    bind(b.skewed(id(P::rate), "fart", 0.02f, 30.0f, 2.0f, 2.0f, U::Hertz),
         [](Patch& p, int i) { return ref(p.lfo[i].rate); }, f + "rate", C::copy);
    bind(b.toggle(id(P::retrig), "omstart", true), [](Patch& p, int i) { return ref(p.lfo[i].retrig); }, f + "retrig");
    bind(b.number(id(P::smooth), "mjukhet", 0.0f, 1.0f, 0.0f, U::Percent),
         [](Patch& p, int i) { return ref(p.lfo[i].smooth); }, f + "smooth", C::copy);
    bind(b.number(id(P::euHits), "slag", 1.0f, 16.0f, 3.0f, U::Integer, 1.0f),
         [](Patch& p, int i) { return ref(p.lfo[i].euHits); }, f + "euHits", C::whole);
    bind(b.number(id(P::euSteps), "steg", 1.0f, 16.0f, 8.0f, U::Integer, 1.0f),
         [](Patch& p, int i) { return ref(p.lfo[i].euSteps); }, f + "euSteps", C::atLeastOne);
}

void addLane(Rows& rows, int index)
{
    const std::string n = std::to_string(index + 1);
    RowBuilder b{ rows, "Rytm " + n + " ", "lane" + n + ".", index, rhythmSection };
    const std::string f = b.fieldPrefix;
    const auto id = [index](LaneParam member) { return laneParamId(index, member); };
    using P = LaneParam;
    bind(b.toggle(id(P::on), "på", true), [](Patch& p, int i) { return ref(p.lanes[i].on); }, f + "on");
    bind(b.number(id(P::steps), "steg", 1.0f, 32.0f, 16.0f, U::Integer, 1.0f),
         [](Patch& p, int i) { return ref(p.lanes[i].steps); }, f + "steps", C::atLeastOne);
    bind(b.number(id(P::hits), "slag", 0.0f, 32.0f, 4.0f, U::Integer, 1.0f),
         [](Patch& p, int i) { return ref(p.lanes[i].hits); }, f + "hits", C::whole);
    bind(b.number(id(P::rot), "rotation", 0.0f, 31.0f, 0.0f, U::Integer, 1.0f),
         [](Patch& p, int i) { return ref(p.lanes[i].rot); }, f + "rot", C::whole);
    bind(b.choice(id(P::rate), "takt", ChoiceList::laneRates, 0), [](Patch& p, int i) { return ref(p.lanes[i].rate); },
         f + "rate");
    bind(b.skewed(id(P::decay), "decay", 10.0f, 1500.0f, 150.0f, 150.0f, U::Milliseconds),
         [](Patch& p, int i) { return ref(p.lanes[i].decay); }, f + "decay", C::msToS);
}

void addRouteSlot(Rows& rows, int index)
{
    const std::string n = std::to_string(index + 1);
    RowBuilder b{ rows, "Mod " + n + " ", "", index, routeSection };
    b.choice(routeParamId(index, RouteParam::source), "källa", ChoiceList::modSources, 0);
    b.choice(routeParamId(index, RouteParam::destination), "mål", ChoiceList::modDestinations, modDest::cutoff);
    b.number(routeParamId(index, RouteParam::amount), "mängd", -1.0f, 1.0f, 0.0f, U::BipolarPercent);
}

void addMacro(Rows& rows, int index)
{
    const std::string n = std::to_string(index + 1);
    RowBuilder b{ rows, "Makro " + n, "", index };
    bind(b.number(macroParamId(index), "", 0.0f, 1.0f, 0.0f, U::Percent),
         [](Patch& p, int i) { return ref(p.macros[i]); }, "macro" + n, C::copy);
}

void addVoiceLevelAndEffects(Rows& rows)
{
    RowBuilder b{ rows, "", "", 0 };
    bind(b.toggle(paramId::mono, "Mono", false), [](Patch& p, int) { return ref(p.mono); }, "mono");
    bind(b.skewed(paramId::glide, "Glid", 0.0f, 500.0f, 80.0f, 0.0f, U::Milliseconds),
         [](Patch& p, int) { return ref(p.glide); }, "glide", C::msToS);
    bind(b.number(paramId::level, "Volym", 0.0f, 1.5f, 0.7f, U::Percent),
         [](Patch& p, int) { return ref(p.level); }, "level", C::copy, modDest::volume);
    b.section = effectSection;
    bind(b.number(paramId::dist, "Distorsion", 0.0f, 1.0f, 0.0f, U::Percent),
         [](Patch& p, int) { return ref(p.dist); }, "dist", C::copy);
    bind(b.number(paramId::chorus, "Chorus", 0.0f, 1.0f, 0.0f, U::Percent), [](Patch& p, int) { return ref(p.chorus); },
         "chorus", C::copy);
    bind(b.number(paramId::delayMix, "Eko", 0.0f, 0.6f, 0.0f, U::Percent),
         [](Patch& p, int) { return ref(p.delayMix); }, "delayMix", C::copy);
    bind(b.number(paramId::delayFb, "Eko-återkoppling", 0.0f, 0.65f, 0.4f, U::Percent),
         [](Patch& p, int) { return ref(p.delayFb); }, "delayFb", C::copy);
    bind(b.choice(paramId::delayTime, "Eko-tid", ChoiceList::delayTimes, 2),
         [](Patch& p, int) { return ref(p.delayTime); }, "delayTime", C::delayBeats);
    bind(b.number(paramId::revMix, "Rum", 0.0f, 0.6f, 0.0f, U::Percent),
         [](Patch& p, int) { return ref(p.revMix); }, "revMix", C::copy);
    bind(b.number(paramId::revSize, "Rum-storlek", 0.0f, 1.0f, 0.6f, U::Percent),
         [](Patch& p, int) { return ref(p.revSize); }, "revSize", C::copy);
    b.section = noSection;
    b.number(paramId::bpm, "Internt tempo", 60.0f, 180.0f, 126.0f, U::Decimal, 0.1f);
}

Rows buildTable()
{
    Rows rows;
    rows.reserve(162);
    for (int i = 0; i < 2; ++i)
        addOscillator(rows, i);
    addSourcesAndFilter(rows);
    for (int i = 0; i < 3; ++i)
        addEnvelope(rows, i);
    for (int i = 0; i < 4; ++i)
        addLfo(rows, i);
    for (int i = 0; i < 3; ++i)
        addLane(rows, i);
    RowBuilder magi{ rows, "", "", 0, rhythmSection };
    bind(magi.number(paramId::magi, "Magi", 0.0f, 1.0f, 0.0f, U::Percent),
         [](Patch& p, int) { return ref(p.magi); }, "magi", C::copy);
    for (int i = 0; i < routeSlotCount; ++i)
        addRouteSlot(rows, i);
    for (int i = 0; i < 4; ++i)
        addMacro(rows, i);
    addVoiceLevelAndEffects(rows);
    return rows;
}
}

const std::vector<ParameterRow>& parameterTable()
{
    static const Rows rows = buildTable();
    return rows;
}

namespace
{
// Built while the library loads: every new Patch reads the table, and none may be the first reader
// on an audio thread, where building it would allocate. Readers during static initialisation
// build it on first use whatever the order.
[[maybe_unused]] const bool tableBuiltAtLoad = !parameterTable().empty();
}

bool FieldRange::holds(double value) const
{
    if (!(std::abs(value) <= std::numeric_limits<float>::max()))
        return false;
    const auto received = static_cast<float>(value);
    return received >= lowest && received <= highest;
}

// Every conversion keeps the order of values, so the ends of the range give the field's ends.
FieldRange ParameterRow::fieldRange() const
{
    return { fieldValueOf(start, conversion), fieldValueOf(end, conversion) };
}

const ParameterRow* findParameterRow(const std::string& id)
{
    const auto& rows = parameterTable();
    const auto it = std::find_if(rows.begin(), rows.end(), [&id](const ParameterRow& row) { return row.id == id; });
    return it != rows.end() ? &rows[static_cast<size_t>(it - rows.begin())] : nullptr;
}

int modDestinationOf(const std::string& id)
{
    const ParameterRow* row = findParameterRow(id);
    return row != nullptr ? row->modDestination : -1;
}
