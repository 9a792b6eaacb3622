// The vector kernels built without optimisation (see ../CMakeLists.txt), at both vector widths,
// against the stored reference renders: the first stretch of each, where every filter type, every
// effect and the voice counts that fill one and two filter vectors play.
#include "ReferenceRenders.h"
#include "WavetableBank.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(UnoptimisedKernels, EveryWidthGivesTheStoredSound)
{
    const WavetableBank bank = buildWavetableBank();
    for (const reference::Case& c : reference::cases())
    {
        const std::vector<float> stored = reference::readSignal(reference::filePath(VELMORAN_REFERENCE_SIGNALS, c));
        ASSERT_FALSE(stored.empty()) << c.name;
        const std::vector<float> narrow = reference::render(c, bank, reference::shortFrames, VectorWidth::narrow);
        for (const VectorWidth width : availableVectorWidths())
        {
            if (width == VectorWidth::narrow)
                continue;
            const std::vector<float> wider = reference::render(c, bank, reference::shortFrames, width);
            EXPECT_EQ(std::memcmp(narrow.data(), wider.data(), wider.size() * sizeof(float)), 0)
                << c.name << ", lanes " << vectorLanes(width);
        }
        // Every width gives these bits, so the stored sound is checked once.
        const reference::Difference d = reference::compare(stored, narrow);
        EXPECT_LT(d.typical, reference::typicalLimit) << c.name;
        EXPECT_LT(d.largest, reference::largestLimit) << c.name;
        EXPECT_NEAR(reference::level(stored, narrow), 1.0, reference::levelLimit) << c.name;
    }
}
