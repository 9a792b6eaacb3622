/*
 * Checks the parameter table against the ids it should hold and the Patch it stands for. Every row
 * must have a distinct id, and every row except the route slots and the tempo must point at
 * exactly one distinct Patch field. The host defaults are compared with a new Patch's fields, and
 * each modulation destination must be moved by exactly one row. Ids built from the per-family
 * helpers must match the table's rows one for one.
 */
#include "ParameterIds.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Reads whichever member of the reference is set, as the host's plain number: a flag gives 0 or 1
// and a choice gives its index. It checks flag, whole and choice in that order and takes number
// otherwise. It relies on exactly one kind being set, which the first test asserts.
float fieldValue(const PatchFieldRef& field)
{
    if (field.flag != nullptr)
        return *field.flag ? 1.0f : 0.0f;
    if (field.whole != nullptr)
        return static_cast<float>(*field.whole);
    if (field.choice.isSet())
        return static_cast<float>(field.choice.index());
    return *field.number;
}

// Adds one id for every index below count crossed with every member of Member. A multiset is used
// so that two spellings colliding still count twice.
template <typename Member, typename IdOf>
void addFamily(std::multiset<std::string>& ids, int count, IdOf idOf)
{
    for (int index = 0; index < count; ++index)
        for (int m = 0; m < memberCount<Member>; ++m)
            ids.insert(idOf(index, static_cast<Member>(m)));
}
}

TEST(ParameterTable, EveryRowButRoutesAndTempoNamesOneDistinctPatchField)
{
    const auto& rows = parameterTable();
    // Both the row count and the layout indices checked below are fixed, so adding a row means
    // updating this test.
    ASSERT_EQ(rows.size(), 162u);
    EXPECT_EQ(parameterRowsBuilt(), parameterCount);
    std::set<std::string> ids, fieldNames;
    std::set<const void*> fields;
    Patch patch;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        EXPECT_TRUE(ids.insert(row.id).second) << row.id;
        // Each route slot takes three consecutive rows from firstRouteRow, such as m1Src, its
        // destination and its amount. These rows and bpm have no Patch field.
        const bool routeOrTempo = (i >= firstRouteRow && i < firstRouteRow + 3 * routeSlotCount) || row.id == "bpm";
        EXPECT_EQ(row.field == nullptr, routeOrTempo) << row.id;
        if (row.field == nullptr)
            continue;
        const PatchFieldRef field = row.fieldOf(patch);
        // Adding the four presence tests as integers counts how many kinds the reference carries,
        // and that count must be exactly one.
        EXPECT_EQ((field.number != nullptr) + (field.whole != nullptr) + (field.flag != nullptr)
                      + field.choice.isSet(),
                  1)
            << row.id;
        // Distinct addresses catch two rows aliasing the same member of one Patch.
        EXPECT_TRUE(fields.insert(field.address()).second) << row.id;
        EXPECT_TRUE(fieldNames.insert(row.fieldName).second) << row.fieldName;
    }
    EXPECT_EQ(rows[firstRouteRow].id, "m1Src");
    EXPECT_EQ(rows.back().id, "bpm");
    EXPECT_EQ(findParameterRow("cutoff")->fieldName, "cutoff");
    EXPECT_EQ(findParameterRow("nonsense"), nullptr);
}

// The host's defaults are a new Patch's fields but where the two differ.
TEST(ParameterTable, HostDefaultsAreTheFieldsOfANewPatch)
{
    Patch patch;
    const std::set<std::string> differ = { "bFine", "lfo1Beats", "lfo2Beats", "lfo3Beats", "lfo4Beats",
                                           "env3A", "env3D", "env3S", "env3R" };
    for (const auto& row : parameterTable())
    {
        if (row.field != nullptr)
        {
            // The comparison is exact, so a listed id must differ and any unlisted one must match
            // bit for bit.
            EXPECT_EQ(plainValueOf(row, patch) == row.parameterDefault, differ.count(row.id) == 0) << row.id;
        }
    }

    const struct
    {
        const char* id;
        float host;
        float field;
    } cases[] = {
        { "bFine", 0.0f, 7.0f },     { "lfo1Beats", 4.0f, 1.0f }, { "env3A", 3.0f, 0.5f },   { "env3D", 300.0f, 1.0f },
        { "env3S", 0.0f, 0.5f },     { "env3R", 200.0f, 1.0f },   { "cutoff", 3000.0f, 3000.0f },
        { "env1A", 3.0f, 0.003f },   { "delayTime", 2.0f, 0.75f }, { "m1Dst", static_cast<float>(modDest::cutoff), 0.0f },
        { "bpm", 126.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        const ParameterRow* row = findParameterRow(c.id);
        // The host default is checked for every case, including m1Dst and bpm. The field value is
        // checked only where the row has a field.
        EXPECT_EQ(row->parameterDefault, c.host) << c.id;
        if (row->field != nullptr)
        {
            EXPECT_EQ(fieldValue(row->fieldOf(patch)), c.field) << c.id;
        }
    }
}

TEST(ParameterTable, EachDestinationButPanMovesOneParameter)
{
    std::multiset<int> destinations;
    for (const auto& row : parameterTable())
        if (row.modDestination >= 0)
            destinations.insert(row.modDestination);
    // A destination counted twice would be moved by two rows. Pan must appear in none.
    for (const ModDest d : allChoices<ModDest>())
        EXPECT_EQ(destinations.count(d), d == modDest::pan ? 0u : 1u) << d;
}

// What a control can be bound to is what the host sees: every family member and named parameter
// is one row, and every row is one of them.
TEST(ParameterIds, FamiliesAndNamedParametersAreTheRowsOfTheTable)
{
    std::multiset<std::string> spelled = { paramId::sub,      paramId::noise,   paramId::filterOn, paramId::filter,
                                           paramId::cutoff,   paramId::res,     paramId::drive,    paramId::keytrack,
                                           paramId::fenvAmt,  paramId::warmth,  paramId::magi,     paramId::mono,
                                           paramId::glide,    paramId::level,   paramId::dist,     paramId::chorus,
                                           paramId::delayMix, paramId::delayFb, paramId::delayTime, paramId::revMix,
                                           paramId::revSize,  paramId::bpm };
    addFamily<OscParam>(spelled, 2, oscParamId);
    addFamily<EnvParam>(spelled, 3, envParamId);
    addFamily<LfoParam>(spelled, 4, lfoParamId);
    addFamily<LaneParam>(spelled, 3, laneParamId);
    addFamily<RouteParam>(spelled, routeSlotCount, routeParamId);
    for (int macro = 0; macro < 4; ++macro)
        spelled.insert(macroParamId(macro));

    std::multiset<std::string> rows;
    for (const auto& row : parameterTable())
        rows.insert(row.id);
    // Comparing multisets catches missing ids, extra ids and duplicates in either list.
    EXPECT_EQ(spelled, rows);
}

TEST(ParameterIds, FamilyMembersCountFromOne)
{
    EXPECT_EQ(oscParamId(0, OscParam::level), "aLevel");
    EXPECT_EQ(oscParamId(1, OscParam::warpAmt), "bWarpAmt");
    // Index 7, past the two oscillators, still spells the "b" prefix, as does -1 on the next line.
    EXPECT_EQ(oscParamId(7, OscParam::on), "bOn");
    EXPECT_EQ(oscParamId(-1, OscParam::on), "bOn");
    EXPECT_EQ(envParamId(2, EnvParam::release), "env3R");
    EXPECT_EQ(lfoParamId(0, LfoParam::rate), "lfo1Rate");
    EXPECT_EQ(lfoParamId(3, LfoParam::euSteps), "lfo4EuSteps");
    EXPECT_EQ(laneParamId(1, LaneParam::decay), "eu2Decay");
    EXPECT_EQ(routeParamId(15, RouteParam::amount), "m16Amt");
    EXPECT_EQ(macroParamId(3), "mac4");
}
