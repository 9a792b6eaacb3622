// The lane helpers against the standard library, lane by lane.
#include "Denormals.h"
#include "SimdLanes.h"
#include "VectorWidth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using F = Simd<4>::Float;

// Applies a lane helper to four values at a time.
template <typename Helper>
void forLanes(const float* x, int count, Helper helper, float* out)
{
    for (int i = 0; i < count; i += 4)
        simd::store(out + i, helper(simd::load<F>(x + i)));
}
}

TEST(SimdLanes, FloorAndRoundMatchTheLibraryEverywhere)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float x[] = { 0.0f, -0.0f, 0.5f, -0.5f, 1.5f, -1.5f, 2.5f, -2.5f, 0.49999997f, -0.49999997f, 7.9999995f,
                        -1e-30f, 8388607.5f, -8388607.5f, 16777217.0f, 3e9f, -3e9f, 1e30f, nan, -nan };
    constexpr int count = sizeof x / sizeof x[0];
    float floors[count], rounds[count];
    forLanes(x, count, [](F v) { return simd::floorOf(v); }, floors);
    forLanes(x, count, [](F v) { return simd::roundOf(v); }, rounds);
    for (int i = 0; i < count; ++i)
    {
        if (std::isnan(x[i]))
        {
            EXPECT_TRUE(std::isnan(floors[i]) && std::isnan(rounds[i]));
            continue;
        }
        EXPECT_EQ(floors[i], std::floor(x[i])) << x[i];
        EXPECT_EQ(rounds[i], std::round(x[i])) << x[i];
    }
}

// The warp approximations stay within a few units in the last place over the ranges they serve.
TEST(SimdLanes, SineAndPowerStayWithinAFewUnitsOfTheLibrary)
{
    constexpr int count = 1 << 16;
    static float x[count], out[count];
    double worst = 0.0;
    for (int i = 0; i < count; ++i)
        x[i] = -20.0f + 40.0f * static_cast<float>(i) / count;
    forLanes(x, count, [](F v) { return simd::sinOf(v); }, out);
    for (int i = 0; i < count; ++i)
        worst = std::max(worst, std::fabs(out[i] - std::sin(static_cast<double>(x[i]))));
    EXPECT_LT(worst, 3e-7);

    for (const float e : { 1.0f, 1.37f, 2.425f, 3.85f })
    {
        worst = 0.0;
        for (int i = 0; i < count; ++i)
            x[i] = static_cast<float>(i) / (count - 1);  // 0 to 1
        x[1] = 1e-30f;
        x[2] = 1e-40f;  // below the smallest normal number
        forLanes(x, count, [e](F v) { return simd::powOf(v, e); }, out);
        for (int i = 0; i < count; ++i)
            worst = std::max(worst, std::fabs(out[i] - std::pow(static_cast<double>(x[i]), static_cast<double>(e))));
        EXPECT_LT(worst, 3e-7) << e;
        EXPECT_EQ(out[0], 0.0f);
        EXPECT_EQ(out[count - 1], 1.0f);
    }
}

namespace
{
// Both flushes of N values, each width built for its own vectors.
template <int N>
VELMORAN_INLINE void flushBoth(const float* in, float* plain, float* onChain)
{
    using V = typename Simd<N>::Float;
    const V x = simd::load<V>(in);
    simd::store(plain, flushTinyLanes(x));
    simd::store(onChain, flushTinyLanesOnChain(x));
}

void flushBothNarrow(const float* in, float* plain, float* onChain)
{
    flushBoth<4>(in, plain, onChain);
}

VELMORAN_TARGET_AVX2 void flushBothWide(const float* in, float* plain, float* onChain)
{
    flushBoth<8>(in, plain, onChain);
}

VELMORAN_TARGET_AVX512 void flushBothExtraWide(const float* in, float* plain, float* onChain)
{
    flushBoth<16>(in, plain, onChain);
}
}

// The flush taken on a branch beside a chain gives the plain flush's bits for every kind of value,
// alone in a vector or among others, at every width, with denormals read as they are or as zero:
// tiny values of either sign and -0 become +0; +0, the bound itself, normal numbers, infinities
// and NaNs pass.
TEST(SimdLanes, FlushOnAChainGivesThePlainFlushBitForBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float justBelow = std::nextafter(1e-20f, 0.0f);
    const float values[] = { 0.0f, -0.0f, 1e-20f, -1e-20f, justBelow, -justBelow, 1e-30f, -1e-30f, 1e-40f, -1e-40f,
                             1e-45f, std::numeric_limits<float>::min(), 1.0f, -3.5f, inf, -inf, nan, -nan };
    auto expectTheSame = [&](const char* mode) {
        for (const VectorWidth width : availableVectorWidths())
        {
            const int lanes = vectorLanes(width);
            for (const float value : values)
                for (int lane = 0; lane < lanes; ++lane)
                    for (const float others : { 0.0f, 0.25f })
                    {
                        float in[16], plain[16], onChain[16];
                        std::fill(in, in + 16, others);
                        in[lane] = value;
                        byVectorWidth(
                            width, [&] { flushBothNarrow(in, plain, onChain); },
                            [&] { flushBothWide(in, plain, onChain); },
                            [&] { flushBothExtraWide(in, plain, onChain); });
                        EXPECT_EQ(std::memcmp(plain, onChain, lanes * sizeof(float)), 0)
                            << lanes << " lanes, " << value << " in lane " << lane << ", " << mode;
                    }
        }
    };
    expectTheSame("denormals as they are");
    ScopedFlushDenormals asThePlugInRuns;
    expectTheSame("denormals read as zero");
}
