// The engine against its stored reference renders (tests/engine/reference/signals), within a
// tolerance that rounding differences stay inside and changed formulas do not. After a deliberate
// change of the sound, write new ones with
//     build/release/tests/engine/velmoran_make_references tests/engine/reference/signals
#include "ReferenceRenders.h"
#include "Denormals.h"
#include "SynthEngine.h"
#include "WavetableBank.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
const WavetableBank& bank()
{
    static const WavetableBank b = buildWavetableBank();
    return b;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}
}

TEST(ReferenceRenders, EngineMatchesTheStoredSignals)
{
    for (const reference::Case& c : reference::cases())
    {
        const std::vector<float> stored = reference::readSignal(reference::filePath(VELMORAN_REFERENCE_SIGNALS, c));
        ASSERT_EQ(stored.size(), 2u * static_cast<size_t>(c.frames)) << c.name << ": missing or short reference file";
        const std::vector<float> fresh = reference::render(c, bank());
        const reference::Difference d = reference::compare(stored, fresh);
        EXPECT_LT(d.typical, reference::typicalLimit) << c.name;
        EXPECT_LT(d.largest, reference::largestLimit) << c.name;
        EXPECT_NEAR(reference::level(stored, fresh), 1.0, reference::levelLimit) << c.name;
    }
}

// The limits tell a changed formula from rounding: a gain 1 % off fails the windows, 0.1 % the
// level; a difference in the last bit of every sample passes, and so does a burst in one window.
TEST(ReferenceRenders, ComparisonSeparatesChangesFromRounding)
{
    const reference::Case c = reference::cases().front();
    const std::vector<float> stored = reference::render(c, bank());

    std::vector<float> louder = stored, slightlyLouder = stored, rounded = stored, burst = stored;
    for (size_t i = 0; i < stored.size(); ++i)
    {
        louder[i] *= 1.01f;
        slightlyLouder[i] *= 1.001f;
        rounded[i] = std::nextafter(stored[i], 1.0f);
    }
    for (size_t i = 1000; i < 1010; ++i)
        burst[i] += 0.01f;

    EXPECT_GT(reference::compare(stored, louder).typical, reference::typicalLimit);
    EXPECT_LT(reference::compare(stored, rounded).typical, 1e-5);
    EXPECT_LT(reference::compare(stored, rounded).largest, 1e-5);
    EXPECT_LT(reference::compare(stored, burst).typical, reference::typicalLimit);
    EXPECT_LT(reference::compare(stored, burst).largest, reference::largestLimit);
    EXPECT_NEAR(reference::level(stored, slightlyLouder), 1.001, 1e-5);
    EXPECT_NEAR(reference::level(stored, rounded), 1.0, 1e-6);
    EXPECT_NEAR(reference::level(stored, burst), 1.0, 1e-6);

    std::vector<float> broken = stored;
    broken[2000] = NAN;
    EXPECT_GT(reference::compare(stored, broken).largest, reference::largestLimit);
}

// The engine's four-lane vectors give the same bits as every wider width this processor runs.
TEST(ReferenceRenders, EveryVectorWidthGivesTheSameBits)
{
    for (const reference::Case& c : reference::cases())
    {
        const std::vector<float> narrow = reference::render(c, bank(), c.frames, VectorWidth::narrow);
        for (const VectorWidth width : availableVectorWidths())
        {
            if (width == VectorWidth::narrow)
                continue;
            EXPECT_TRUE(sameBits(reference::render(c, bank(), c.frames, width), narrow))
                << c.name << ", lanes " << vectorLanes(width);
        }
    }
}

// The processor runs the engine with flush-to-zero: these sounds never reach denormal values, so
// their output is the same with it as without.
TEST(ReferenceRenders, FlushedDenormalsGiveTheSameBits)
{
    for (const reference::Case& c : reference::cases())
    {
        const std::vector<float> plain = reference::render(c, bank());
        ScopedFlushDenormals ftz;
        EXPECT_TRUE(sameBits(reference::render(c, bank()), plain)) << c.name;
    }
}
