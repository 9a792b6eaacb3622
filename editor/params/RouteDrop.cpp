/*
 * Works out which modulation slot a source-tile drop fills, and writes that slot through the
 * processor.
 */
#include "RouteDrop.h"

#include "ChoiceLists.h"
#include "Choices.h"
#include "ParameterIds.h"
#include "RouteParameters.h"
#include "VelmoranProcessor.h"

int routeSlotForDrop(const std::array<RouteSlot, routeSlotCount>& slots, int sourceIndex, int destination)
{
    // An out-of-range source or destination changes nothing.
    if (sourceIndex < 0 || sourceIndex >= modSource::count || destination < 0 || destination >= modDest::count)
        return -1;

    // Choice 0 means no source, so source index 0 is stored as choice 1.
    const int sourceChoice = sourceIndex + 1;
    // A pair that is already routed gives -1, so a second drop never duplicates a route.
    for (const auto& slot : slots)
        if (slot.sourceChoice == sourceChoice && slot.destination == destination)
            return -1;

    // Takes the lowest free slot.
    for (int i = 0; i < routeSlotCount; ++i)
        if (slots[(size_t) i].sourceChoice == 0)
            return i;

    return -1;
}

int addRouteForDrop(VelmoranProcessor& processor, int sourceIndex, int destination)
{
    const RouteParameters routes(processor.parameterTree());
    std::array<RouteSlot, routeSlotCount> slots;
    // The slots' current state is read once into a plain array so that routeSlotForDrop can decide
    // from it.
    for (int i = 0; i < routeSlotCount; ++i)
        slots[(size_t) i] = { routes.source(i), routes.destination(i) };

    const int slot = routeSlotForDrop(slots, sourceIndex, destination);
    if (slot < 0)
        return -1;

    // Destination and amount first, so the route is complete when its source switches it on.
    processor.applyEdit({ { routeParamId(slot, RouteParam::destination), (float) destination },
                          { routeParamId(slot, RouteParam::amount), droppedRouteAmount },
                          { routeParamId(slot, RouteParam::source), (float) (sourceIndex + 1) } });
    return slot;
}
