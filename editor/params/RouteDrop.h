#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class VelmoranProcessor;

// A route slot as its parameters hold it: source choice (0 = none) and destination index.
struct RouteSlot
{
    int sourceChoice = 0;
    int destination = 0;
};

// The amount a route made by dropping a source tile on a knob starts with.
constexpr float droppedRouteAmount = 0.5f;

// The slot (0-15) that a drop of a source (0-17) on a destination (0-15) fills, or -1 when
// nothing is to change: the source already reaches that destination, every slot is in use,
// or the source or destination is out of range.
int routeSlotForDrop(const std::array<RouteSlot, routeSlotCount>& slots, int sourceIndex, int destination);

// Reads the slot parameters "m1Src" ... "m16Dst", applies routeSlotForDrop and writes the
// chosen slot's destination, amount and source as one undo step of the processor. Returns the
// slot written (0-15), or -1 when nothing changes; then no undo step is kept either.
int addRouteForDrop(VelmoranProcessor& processor, int sourceIndex, int destination);
