#include "ParameterBridge.h"
#include "PatchGenerator.h"
#include "RandomSound.h"
#include "SoundMeasure.h"
#include "WavetableBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <thread>
#include <vector>

namespace
{
constexpr double never = std::numeric_limits<double>::infinity();
#include "RandomSoundTuning.inc"
} // namespace

// Random sounds play at the bank's loudness: over 200 of them, 25 per category, the 10-90 %
// spread of their measured loudness is at most 2 dB above the bank's own spread, measured the
// same way when the bank was tuned (the generator's raw sounds spread about 20 dB). A tighter
// spread than the bank's is fine: random sounds are not held to the bank's fixed gain counts.
TEST(RandomSound, TwoHundredRandomSoundsSpreadLikeTheBank)
{
    const WavetableBank bank = buildWavetableBank();
    const auto randomSound = [&bank](int i) {
        return tunedRandomPatch(i % choiceCount<SoundCategory>, 1000003 * i + 17, bank);
    };
    const auto loudness =
        loudnessOfSounds(200, randomSound, bank, std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    const double spread = interDecileSpread(loudness);
    EXPECT_LE(spread, bankLoudnessSpreadDb + 2.0) << "random " << spread << " dB, bank " << bankLoudnessSpreadDb << " dB";
}

// Measuring the darkened forms at once, as a click does, gives the same sound as in turn.
TEST(RandomSound, MeasuringAtOnceOrInTurnGivesTheSameSound)
{
    const WavetableBank bank = buildWavetableBank();
    for (int category = 1; category < choiceCount<SoundCategory>; category += 2)
    {
        const Patch inTurn = tunedRandomPatch(category, 4242 + category, bank, Measuring::inTurn);
        const Patch atOnce = tunedRandomPatch(category, 4242 + category, bank, Measuring::atOnce);
        EXPECT_EQ(parameterValuesOf(inTurn), parameterValuesOf(atOnce)) << category;
    }
}

// A sound as dull as the dullest of a category keeps its colour, one as bright as the brightest
// takes the darkest step the category uses; "BAS" sounds are never darkened.
TEST(RandomSound, BrighterSoundsTakeDarkerSteps)
{
    for (int category = 0; category < choiceCount<SoundCategory>; ++category)
    {
        int previous = 0;
        for (double brightness = 0.0; brightness < 1.0; brightness += 0.01)
        {
            const int step = darkeningStepFor(category, brightness);
            EXPECT_GE(step, previous) << category << " at " << brightness;
            previous = step;
        }
        EXPECT_EQ(darkeningStepFor(category, 0.0), 0) << category;
        EXPECT_EQ(darkeningStepFor(category, 1.0), category == 0 ? 0 : 3) << category;
    }
}
