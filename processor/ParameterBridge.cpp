/*
 * Converts between a Patch and the flat list of plain parameter values in parameter-table order.
 * Table rows with a Patch field are read and written through their row's conversion. The route
 * rows, from firstRouteRow on, come in threes of source, destination and amount, one three per
 * slot. readPatchFromValues turns these slots into routes, and writePatchToParameters fills them
 * from the patch's first routes. The getter and setter functions wrap these two with ID lookups.
 */
#include "ParameterBridge.h"
#include "ChoiceLists.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// This is the destination written for an emptied slot; reading ignores it, because a slot without
// a source adds no route.
constexpr ModDest emptySlotDestination = modDest::cutoff;
constexpr int rowsPerSlot = memberCount<RouteParam>;  // source, destination, amount

// Rounds halves away from zero.
int rounded(float v)
{
    // NaN reads 0, and the clamp bounds infinities; std::round takes halves away from zero, so 2.5
    // gives 3 and -2.5 gives -3.
    return truncatedToInt(std::round(std::isnan(v) ? 0.0f : std::clamp(v, -1.0e6f, 1.0e6f)));
}

template <int count>
float beatsOf(float value, const float (&table)[count])
{
    // The value is truncated, then clamped to the table: 3.9 picks entry 3, and a negative or NaN
    // value picks entry 0.
    return table[std::clamp(truncatedToInt(value), 0, count - 1)];
}

// Sets a row's Patch field from the parameter's plain value.
void readField(const ParameterRow& row, Patch& patch, float value)
{
    const PatchFieldRef field = row.fieldOf(patch);
    // Worked examples: msToS stores 250 ms as 0.25 s, and atLeastOne turns 0 or -3 into 1.
    switch (row.conversion)
    {
        case FieldConversion::copy: *field.number = value; break;
        case FieldConversion::toggle: *field.flag = value > 0.5f; break;
        case FieldConversion::choice: field.choice.setIndex(truncatedToInt(value)); break;
        case FieldConversion::whole: *field.whole = truncatedToInt(value); break;
        case FieldConversion::round: *field.whole = rounded(value); break;
        case FieldConversion::atLeastOne: *field.whole = std::max(1, truncatedToInt(value)); break;
        case FieldConversion::msToS: *field.number = value / 1000.0f; break;
        case FieldConversion::lfoBeats: *field.number = beatsOf(value, lfoBeatValues); break;
        case FieldConversion::delayBeats: *field.number = beatsOf(value, delayBeatValues); break;
    }
}

// The value of a route slot's source, destination or amount parameter; the first sixteen routes
// fill the slots in order, the rest stay empty.
float routeSlotValue(const Patch& patch, size_t row)
{
    // With three rows per slot, the row firstRouteRow + 7 is slot 2, part 1, its destination.
    const auto slot = static_cast<size_t>((static_cast<int>(row) - firstRouteRow) / rowsPerSlot);
    const int part = (static_cast<int>(row) - firstRouteRow) % rowsPerSlot;
    if (slot >= patch.routes.size())
        return part == 1 ? static_cast<float>(emptySlotDestination) : 0.0f;
    const ModRoute& route = patch.routes[slot];
    // Source plus one mirrors the "-" entry at index 0 of the source list, which reads back as no
    // source.
    return part == 0 ? static_cast<float>(route.source + 1) : part == 1 ? static_cast<float>(route.destination) : route.amount;
}
}

const std::vector<juce::String>& patchParameterIds()
{
    // The IDs are built once by an immediately invoked lambda; the static's initialisation is
    // thread-safe.
    static const std::vector<juce::String> ids = [] {
        std::vector<juce::String> list;
        for (size_t i = 0; i < patchParameterCount; ++i)
            list.push_back(parameterTable()[i].id);
        return list;
    }();
    return ids;
}

void readPatchFromValues(Patch& patch, const float* values)
{
    const auto& rows = parameterTable();
    for (size_t i = 0; i < patchParameterCount; ++i)
        if (rows[i].field != nullptr)
            readField(rows[i], patch, values[i]);

    // The routes are rebuilt on every call, so a slot emptied since the last read leaves no stale
    // route behind.
    patch.routes.clear();
    for (int slot = 0; slot < routeSlotCount; ++slot)
    {
        const float* triple = values + firstRouteRow + rowsPerSlot * slot;
        const int source = truncatedToInt(triple[0]);  // 0: no source
        // A source of 0, or a negative or NaN value that truncates to 0 or below, adds no route.
        if (source > 0)
            patch.addRoute(choiceAt<ModSource>(source - 1), choiceOf<ModDest>(triple[1]), triple[2]);
    }
}

void readPatchFromParameters(Patch& patch, const ParameterGetter& get)
{
    // Its size is fixed at compile time, so reading takes no heap memory for the values.
    std::array<float, patchParameterCount> values {};
    const auto& ids = patchParameterIds();
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = get(ids[i]);
    readPatchFromValues(patch, values.data());
}

void writePatchToParameters(const Patch& patch, const ParameterSetter& set)
{
    const auto& rows = parameterTable();
    for (size_t i = 0; i < patchParameterCount; ++i)
        set(rows[i].id, rows[i].field != nullptr ? plainValueOf(rows[i], patch) : routeSlotValue(patch, i));
}

ParameterValues parameterValuesOf(const Patch& patch)
{
    ParameterValues values;
    // The lambda captures by reference, and the setter's calls append pairs in table order.
    writePatchToParameters(patch, [&values](const juce::String& id, float value) { values.emplace_back(id, value); });
    return values;
}
