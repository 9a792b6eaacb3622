#include "RouteDrop.h"

#include "ChoiceLists.h"
#include "RawParameter.h"

namespace
{
int readChoice(juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    return truncatedToInt(RawParameter(parameters, id).get());
}

// Writes a plain value through the parameter's range and tells the host.
void writePlain(juce::RangedAudioParameter& parameter, float plainValue)
{
    parameter.setValueNotifyingHost(parameter.convertTo0to1(plainValue));
}
} // namespace

int routeSlotForDrop(const std::array<RouteSlot, routeSlotCount>& slots, int sourceIndex, int destination)
{
    if (sourceIndex < 0 || sourceIndex >= modSourceCount || destination < 0 || destination >= modDestinationCount)
        return -1;

    const int sourceChoice = sourceIndex + 1;
    for (const auto& slot : slots)
        if (slot.sourceChoice == sourceChoice && slot.destination == destination)
            return -1;

    for (int i = 0; i < routeSlotCount; ++i)
        if (slots[(size_t) i].sourceChoice == 0)
            return i;

    return -1;
}

int addRouteForDrop(juce::AudioProcessorValueTreeState& parameters, int sourceIndex, int destination)
{
    std::array<RouteSlot, routeSlotCount> slots;
    for (int i = 0; i < routeSlotCount; ++i)
        slots[(size_t) i] = { readChoice(parameters, routeParamId(i, "Src")),
                              readChoice(parameters, routeParamId(i, "Dst")) };

    const int slot = routeSlotForDrop(slots, sourceIndex, destination);
    if (slot < 0)
        return -1;

    auto* src = parameters.getParameter(routeParamId(slot, "Src"));
    auto* dst = parameters.getParameter(routeParamId(slot, "Dst"));
    auto* amt = parameters.getParameter(routeParamId(slot, "Amt"));
    if (src == nullptr || dst == nullptr || amt == nullptr)
        return -1;

    // Destination and amount first, so the route is complete when its source switches it on.
    writePlain(*dst, (float) destination);
    writePlain(*amt, droppedRouteAmount);
    writePlain(*src, (float) (sourceIndex + 1));
    return slot;
}
