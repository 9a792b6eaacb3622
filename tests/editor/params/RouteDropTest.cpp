#include "EditorTestSupport.h"
#include "RouteDrop.h"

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
    EXPECT_EQ(routeSlotForDrop(slots, 2, 2), -1) << "LFO 3 already reaches A pitch";
    EXPECT_EQ(routeSlotForDrop(slots, 2, 3), 1) << "same source, another destination";
    EXPECT_EQ(routeSlotForDrop(slots, 0, 2), 1) << "another source, same destination";
    EXPECT_EQ(routeSlotForDrop(slots, 0, 10), -1);

    // The existing route counts even when it lies after the first free slot.
    slots = emptySlots();
    slots[15] = { 18, 15 };
    EXPECT_EQ(routeSlotForDrop(slots, 17, 15), -1);
    EXPECT_EQ(routeSlotForDrop(slots, 16, 15), 0);
}

TEST(RouteSlotForDrop, ChangesNothingWhenFullOrOutOfRange)
{
    Slots full;
    for (int i = 0; i < routeSlotCount; ++i)
        full[(size_t) i] = { 1 + i % 18, i };
    EXPECT_EQ(routeSlotForDrop(full, 5, 0), -1);

    const auto slots = emptySlots();
    EXPECT_EQ(routeSlotForDrop(slots, -1, 0), -1);
    EXPECT_EQ(routeSlotForDrop(slots, 18, 0), -1);
    EXPECT_EQ(routeSlotForDrop(slots, 0, -1), -1);
    EXPECT_EQ(routeSlotForDrop(slots, 0, 16), -1);
    EXPECT_EQ(routeSlotForDrop(slots, 17, 15), 0);
}

TEST(AddRouteForDrop, WritesSourceDestinationAndHalfAmountIntoTheParameters)
{
    TreeProcessor proc;
    proc.set("m1Src", 4.0f);
    proc.set("m1Dst", 0.0f);
    proc.set("m1Amt", -0.3f);

    EXPECT_EQ(addRouteForDrop(proc.parameters, 14, 12), 1); // random -> drive, into slot 2
    EXPECT_EQ(proc.get("m2Src"), 15.0f);
    EXPECT_EQ(proc.get("m2Dst"), 12.0f);
    EXPECT_FLOAT_EQ(proc.get("m2Amt"), 0.5f);
    EXPECT_EQ(proc.get("m1Src"), 4.0f) << "the used slot is left alone";
    EXPECT_FLOAT_EQ(proc.get("m1Amt"), -0.3f);

    // The same drop again changes nothing, not even an amount edited since.
    proc.set("m2Amt", -1.0f);
    EXPECT_EQ(addRouteForDrop(proc.parameters, 14, 12), -1);
    EXPECT_FLOAT_EQ(proc.get("m2Amt"), -1.0f);
    EXPECT_EQ(proc.get("m3Src"), 0.0f);
}

TEST(AddRouteForDrop, NotifiesTheHostOfEachWrite)
{
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged(int, float) override { ++changes; }
        void parameterGestureChanged(int, bool) override { ++gestures; }
        int changes = 0, gestures = 0;
    } counter;

    TreeProcessor proc;
    for (const auto* id : { "m1Src", "m1Dst", "m1Amt" })
        proc.parameters.getParameter(id)->addListener(&counter);

    ASSERT_EQ(addRouteForDrop(proc.parameters, 0, 0), 0);
    EXPECT_EQ(counter.changes, 3);
    EXPECT_EQ(counter.gestures, 0);
    for (const auto* id : { "m1Src", "m1Dst", "m1Amt" })
        proc.parameters.getParameter(id)->removeListener(&counter);
}

TEST(AddRouteForDrop, FullMatrixOrMissingSlotsChangeNothing)
{
    TreeProcessor proc;
    for (int n = 1; n <= 16; ++n)
    {
        proc.set("m" + juce::String(n) + "Src", 1.0f);
        proc.set("m" + juce::String(n) + "Dst", (float) (n - 1));
    }
    EXPECT_EQ(addRouteForDrop(proc.parameters, 3, 0), -1);
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ(proc.get("m" + juce::String(n) + "Src"), 1.0f);

    // A tree without route slots takes no route.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { "bpm", 1 }, "Tempo",
                                                           juce::NormalisableRange<float>(60.0f, 180.0f), 126.0f));
    TreeProcessor bare(std::move(layout));
    EXPECT_EQ(addRouteForDrop(bare.parameters, 0, 10), -1);
}
