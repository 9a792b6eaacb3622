#include "AllocationCounter.h"
#include "Patch.h"

#include <gtest/gtest.h>

TEST(Patch, FreshRecordHoldsTheDefaults)
{
    const Patch p;
    EXPECT_TRUE(p.routes.empty());
    EXPECT_EQ(p.oscA.level, 0.8f);
    EXPECT_EQ(p.oscB.level, 0.0f);
    EXPECT_EQ(p.oscA.fine, 0.0f);
    EXPECT_EQ(p.oscB.fine, 7.0f);
    EXPECT_TRUE(p.oscA.on && p.oscB.on);
    EXPECT_EQ(p.cutoff, 3000.0f);
    EXPECT_EQ(p.res, 0.2f);
    EXPECT_EQ(p.drive, 0.1f);
    EXPECT_EQ(p.keytrack, 0.4f);
    EXPECT_TRUE(p.filterOn);
    EXPECT_EQ(p.env[0].sustain, 0.7f);
    EXPECT_EQ(p.env[1].sustain, 0.0f);
    EXPECT_EQ(p.env[2].attack, 0.5f);
    EXPECT_EQ(p.env[2].decay, 1.0f);
    EXPECT_EQ(p.env[2].sustain, 0.5f);
    EXPECT_EQ(p.env[2].release, 1.0f);
    for (const auto& l : p.lfo)
    {
        EXPECT_EQ(l.rate, 2.0f);
        EXPECT_TRUE(l.sync && l.retrig);
        EXPECT_EQ(l.beats, 1.0f);
        EXPECT_EQ(l.euHits, 3);
        EXPECT_EQ(l.euSteps, 8);
    }
    for (const auto& l : p.lanes)
    {
        EXPECT_TRUE(l.on);
        EXPECT_EQ(l.steps, 16);
        EXPECT_EQ(l.hits, 4);
        EXPECT_EQ(l.decay, 0.15f);
    }
    EXPECT_EQ(p.level, 0.7f);
    EXPECT_EQ(p.warmth, 0.35f);
    EXPECT_EQ(p.delayFb, 0.4f);
    EXPECT_EQ(p.delayTime, 0.75f);
    EXPECT_EQ(p.revSize, 0.6f);
    EXPECT_FALSE(p.mono);
}

TEST(Patch, CopyIntoReservedCapacityAllocatesNothing)
{
    Patch source;
    for (int i = 0; i < 16; ++i)
        source.addRoute(i % 18, 15 - i, 0.05f * static_cast<float>(i));
    source.cutoff = 1234.0f;

    Patch target;
    target.routes.reserve(20);
    const auto* storage = target.routes.data();

    std::size_t allocations = 0;
    {
        alloccount::Scope scope;
        target = source;
        allocations = scope.allocations();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(target.routes.capacity(), 20u);
    EXPECT_EQ(target.routes.data(), storage);
    ASSERT_EQ(target.routes.size(), 16u);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(target.routes[i].source, i % 18);
        EXPECT_EQ(target.routes[i].destination, 15 - i);
        EXPECT_EQ(target.routes[i].amount, 0.05f * static_cast<float>(i));
    }
    EXPECT_EQ(target.cutoff, 1234.0f);
}

TEST(Patch, CopyOfEmptyRoutesEmptiesTheTarget)
{
    Patch target;
    target.addRoute(1, 2, 0.5f);
    target = Patch{};
    EXPECT_TRUE(target.routes.empty());
}

TEST(Patch, SelfAssignmentChangesNothing)
{
    Patch p;
    p.addRoute(3, 4, -0.25f);
    p.glide = 0.1f;
    Patch& alias = p;
    p = alias;
    ASSERT_EQ(p.routes.size(), 1u);
    EXPECT_EQ(p.routes[0].source, 3);
    EXPECT_EQ(p.routes[0].destination, 4);
    EXPECT_EQ(p.routes[0].amount, -0.25f);
    EXPECT_EQ(p.glide, 0.1f);
}

TEST(Patch, AddRouteAppendsInCallOrderWithoutMerging)
{
    Patch p;
    p.addRoute(0, 10, 0.5f);
    p.addRoute(0, 10, 0.5f);
    p.addRoute(17, 15, -1.0f);
    ASSERT_EQ(p.routes.size(), 3u);
    EXPECT_EQ(p.routes[0].destination, 10);
    EXPECT_EQ(p.routes[1].destination, 10);
    EXPECT_EQ(p.routes[2].source, 17);
    EXPECT_EQ(p.routes[2].amount, -1.0f);
}
