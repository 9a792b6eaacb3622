/*
 * Tests how a dragged modulation source finds a matrix slot. routeSlotForDrop picks a slot in a
 * plain slot array, and addRouteForDrop writes the result into the processor's m<n>Src, m<n>Dst
 * and m<n>Amt parameters. A slot with source 0 is free, and a drop's source index is one below the
 * source number stored in the slot.
 */
#include "EditorTestSupport.h"
#include "RouteDrop.h"
#include "ProcessorInternals.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Slots = std::array<RouteSlot, routeSlotCount>;

Slots emptySlots()
{
    Slots slots;
    slots.fill({ 0, 10 }); // the default route slot: no source, aimed at the cutoff
    return slots;
}
} // namespace

TEST(RouteSlotForDrop, FillsTheFirstFreeSlotUnlessTheRouteExists)
{
    auto slots = emptySlots();
    EXPECT_EQ(routeSlotForDrop(slots, 0, 10), 0);

    slots[0] = { 3, 2 };  // LFO 3 -> A pitch
    slots[1] = { 0, 5 };  // free, whatever its destination says
    slots[2] = { 1, 10 }; // LFO 1 -> cutoff
    // Drop source 2 is stored as 3, so it matches slot 0's route to destination 2.
    EXPECT_EQ(routeSlotForDrop(slots, 2, 2), -1) << "LFO 3 already reaches A pitch";
    EXPECT_EQ(routeSlotForDrop(slots, 2, 3), 1) << "same source, another destination";
    EXPECT_EQ(routeSlotForDrop(slots, 0, 2), 1) << "another source, same destination";
    EXPECT_EQ(routeSlotForDrop(slots, 0, 10), -1);

    // The existing route counts even when it lies after the first free slot.
    slots = emptySlots();
    // Stored source 18 is what drop source 17 becomes, so the duplicate search must cover every
    // slot, not stop at the first free one at index 0.
    slots[15] = { 18, 15 };
    EXPECT_EQ(routeSlotForDrop(slots, 17, 15), -1);
    EXPECT_EQ(routeSlotForDrop(slots, 16, 15), 0);
}

TEST(RouteSlotForDrop, ChangesNothingWhenFullOrOutOfRange)
{
    Slots full;
    for (int i = 0; i < routeSlotCount; ++i)
        full[(size_t) i] = { 1 + i % modSource::count, i };
    EXPECT_EQ(routeSlotForDrop(full, 5, 0), -1);

    const auto slots = emptySlots();
    // Drop sources run from 0 to 17 and destinations from 0 to 15; the last accepted pair, 17 and
    // 15, still lands in slot 0.
    EXPECT_EQ(routeSlotForDrop(slots, -1, 0), -1);
    EXPECT_EQ(routeSlotForDrop(slots, 18, 0), -1);
    EXPECT_EQ(routeSlotForDrop(slots, 0, -1), -1);
    EXPECT_EQ(routeSlotForDrop(slots, 0, 16), -1);
    EXPECT_EQ(routeSlotForDrop(slots, 17, 15), 0);
}

TEST(AddRouteForDrop, WritesSourceDestinationAndHalfAmountIntoTheParameters)
{
    VelmoranProcessor proc;
    for (int n = 1; n <= 16; ++n)
        proc.setParameterValue("m" + juce::String(n) + "Src", 0.0f);
    // m1 is the only used slot, so the drop goes to zero-based index 1, which is m2; the return
    // value is that index, and drop source 14 is stored as 15.
    proc.setParameterValue("m1Src", 4.0f);
    proc.setParameterValue("m1Dst", 0.0f);
    proc.setParameterValue("m1Amt", -0.3f);
    internals(proc).undoHistory.clear();

    EXPECT_EQ(addRouteForDrop(proc, 14, 12), 1); // random -> drive, into slot 2
    EXPECT_EQ(proc.getParameterRaw("m2Src"), 15.0f);
    EXPECT_EQ(proc.getParameterRaw("m2Dst"), 12.0f);
    EXPECT_EQ(proc.getParameterRaw("m2Amt"), 0.5f);
    EXPECT_EQ(proc.getParameterRaw("m1Src"), 4.0f) << "the used slot is left alone";
    EXPECT_FLOAT_EQ(proc.getParameterRaw("m1Amt"), -0.3f);
    EXPECT_EQ(internals(proc).undoHistory.size(), 1u);

    // The same drop again changes nothing, not even an amount edited since, and keeps no undo step.
    proc.setParameterValue("m2Amt", -1.0f);
    EXPECT_EQ(addRouteForDrop(proc, 14, 12), -1);
    EXPECT_EQ(proc.getParameterRaw("m2Amt"), -1.0f);
    EXPECT_EQ(proc.getParameterRaw("m3Src"), 0.0f);
    EXPECT_EQ(internals(proc).undoHistory.size(), 1u);
}

TEST(AddRouteForDrop, FullMatrixChangesNothing)
{
    VelmoranProcessor proc;
    for (int n = 1; n <= 16; ++n)
    {
        proc.setParameterValue("m" + juce::String(n) + "Src", 1.0f);
        proc.setParameterValue("m" + juce::String(n) + "Dst", (float) (n - 1));
    }
    internals(proc).undoHistory.clear();
    // Source 3 with destination 0 is a new route, so -1 here comes only from the lack of a free
    // slot.
    EXPECT_EQ(addRouteForDrop(proc, 3, 0), -1);
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ(proc.getParameterRaw("m" + juce::String(n) + "Src"), 1.0f);
    EXPECT_TRUE(internals(proc).undoHistory.empty());
}
