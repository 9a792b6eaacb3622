/*
 * Looks up each slot's three parameters once, and then reads them through RawParameter, turning
 * the choice values into integers.
 */
#include "RouteParameters.h"

#include "ChoiceLists.h"
#include "ParameterIds.h"

RouteParameters::RouteParameters(juce::AudioProcessorValueTreeState& parameters)
{
    for (int slot = 0; slot < routeSlotCount; ++slot)
    {
        sources[(size_t) slot] = RawParameter(parameters, routeParamId(slot, RouteParam::source));
        destinations[(size_t) slot] = RawParameter(parameters, routeParamId(slot, RouteParam::destination));
        amounts[(size_t) slot] = RawParameter(parameters, routeParamId(slot, RouteParam::amount));
    }
}

int RouteParameters::source(int slot) const
{
    // The stored float becomes the choice index through truncatedToInt.
    return truncatedToInt(sources[(size_t) slot].get());
}

int RouteParameters::destination(int slot) const
{
    return truncatedToInt(destinations[(size_t) slot].get());
}

float RouteParameters::amount(int slot) const
{
    return amounts[(size_t) slot].get();
}

RouteParameters::Values RouteParameters::values() const
{
    Values v;
    // Values are stored three to a slot: slot 2's source, destination and amount sit at 6, 7 and
    // 8.
    for (size_t slot = 0; slot < (size_t) routeSlotCount; ++slot)
    {
        v[3 * slot] = sources[slot].get();
        v[3 * slot + 1] = destinations[slot].get();
        v[3 * slot + 2] = amounts[slot].get();
    }
    return v;
}
