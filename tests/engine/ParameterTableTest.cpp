#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
float fieldValue(const PatchFieldRef& field)
{
    if (field.flag != nullptr)
        return *field.flag ? 1.0f : 0.0f;
    if (field.whole != nullptr)
        return static_cast<float>(*field.whole);
    return *field.number;
}
}

TEST(ParameterTable, EveryRowButRoutesAndTempoNamesOneDistinctPatchField)
{
    const auto& rows = parameterTable();
    ASSERT_EQ(rows.size(), 162u);
    std::set<std::string> ids, fieldNames;
    std::set<const void*> fields;
    Patch patch;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        EXPECT_TRUE(ids.insert(row.id).second) << row.id;
        const bool routeOrTempo = (i >= firstRouteRow && i < firstRouteRow + 3 * routeSlotCount) || row.id == "bpm";
        EXPECT_EQ(row.field == nullptr, routeOrTempo) << row.id;
        if (row.field == nullptr)
            continue;
        const PatchFieldRef field = row.fieldOf(patch);
        EXPECT_EQ((field.number != nullptr) + (field.whole != nullptr) + (field.flag != nullptr), 1) << row.id;
        const void* address = field.number != nullptr ? static_cast<void*>(field.number)
                              : field.whole != nullptr ? static_cast<void*>(field.whole)
                                                       : static_cast<void*>(field.flag);
        EXPECT_TRUE(fields.insert(address).second) << row.id;
        EXPECT_TRUE(fieldNames.insert(row.fieldName).second) << row.fieldName;
    }
    EXPECT_EQ(rows[firstRouteRow].id, "m1Src");
    EXPECT_EQ(rows.back().id, "bpm");
    EXPECT_EQ(findParameterRow("cutoff")->fieldName, "cutoff");
    EXPECT_EQ(findParameterRow("nonsense"), nullptr);
}

TEST(ParameterTable, PatchDefaultsAreTheFieldsOfANewPatch)
{
    Patch patch;
    for (const auto& row : parameterTable())
    {
        if (row.field != nullptr)
        {
            EXPECT_EQ(fieldValue(row.fieldOf(patch)), row.patchDefault) << row.id;
        }
    }

    // Where the two differ, both are held.
    EXPECT_EQ(findParameterRow("bFine")->parameterDefault, 0.0f);
    EXPECT_EQ(findParameterRow("bFine")->patchDefault, 7.0f);
    EXPECT_EQ(findParameterRow("lfo1Beats")->parameterDefault, 4.0f);
    EXPECT_EQ(findParameterRow("lfo1Beats")->patchDefault, 1.0f);
}

TEST(ParameterTable, EachDestinationButPanMovesOneParameter)
{
    std::multiset<int> destinations;
    for (const auto& row : parameterTable())
        if (row.modDestination >= 0)
            destinations.insert(row.modDestination);
    for (int d = 0; d < modDest::count; ++d)
        EXPECT_EQ(destinations.count(d), d == modDest::pan ? 0u : 1u) << d;
}
