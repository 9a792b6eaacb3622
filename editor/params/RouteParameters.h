#pragma once

#include "RawParameter.h"
#include "RouteDrop.h"

#include <array>

// The sixteen route slots' source, destination and amount parameters, looked up once, so that
// timer ticks and paints read them without building IDs. A default-built set, or a tree
// without the slots, reads 0 everywhere.
class RouteParameters
{
public:
    RouteParameters() = default;
    explicit RouteParameters(juce::AudioProcessorValueTreeState& parameters);

    int source(int slot) const;      // choice index, 0 = none
    int destination(int slot) const; // destination index
    float amount(int slot) const;    // -1..1

    // The raw values of every slot, source, destination and amount in turn.
    using Values = std::array<float, 3 * routeSlotCount>;
    Values values() const;

private:
    std::array<RawParameter, routeSlotCount> sources, destinations, amounts;
};
