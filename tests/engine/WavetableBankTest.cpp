/*
 * Tests for the wavetable bank builder. They check the twelve tables' names, sizes and frame
 * layout, that the narrow-vector build matches the default bit for bit, and that every level-0
 * frame peaks at exactly 1. Each table is also compared with an independent long-double sine sum
 * of its recipe. For the two tables built from spectrum lookups, the spectra are first measured
 * here by direct 2048-point Fourier sums, but only at the four sampled frames. One bank is built
 * lazily and shared by the tests that read it.
 */
#include "Choices.h"
#include "WavetableBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr double twoPi = 6.28318530717958647692;
constexpr int frameSize = Wavetable::frameSize;

const WavetableBank& bank()
{
    // Built on the first call and reused by every later test, so the bank's construction cost is
    // paid once per test run.
    static const WavetableBank built = buildWavetableBank();
    return built;
}

// The frames checked against direct evaluation in every table.
constexpr int sampledFrames[] = { 0, 9, 20, 31 };

// Fourier sine coefficient of one frame of a waveform, summed point by point in double.
float directCoefficient(const std::vector<double>& y, int n)
{
    // Returns b_n = (2/N) Σ y_j sin(n x_j) with N = 2048, written as 1/1024; a pure sin x sampled
    // this way gives 1 for n = 1 and 0 for the other harmonics.
    double sum = 0.0;
    for (int j = 0; j < 2048; ++j)
    {
        // The angle is built in the same order of operations as in sampleWaveform, so the sine is
        // evaluated at exactly the grid points where y was sampled.
        const double x = static_cast<double>(j) * twoPi * (1.0 / 2048.0);
        sum += y[static_cast<size_t>(j)] * std::sin(static_cast<double>(n) * x);
    }
    return static_cast<float>((1.0 / 1024.0) * sum);
}

std::vector<double> sampleWaveform(const std::function<double(double)>& waveform)
{
    std::vector<double> y(2048);
    for (int j = 0; j < 2048; ++j)
        y[static_cast<size_t>(j)] = waveform(static_cast<double>(j) * twoPi * (1.0 / 2048.0));
    return y;
}

std::vector<double> viktWaveform(int f)
{
    // The depth runs from 1 at frame 0 to 7 at frame 31 and is computed in float before being
    // widened to double.
    const double depth = 1.0f + 6.0f * static_cast<float>(f) / 31.0f;
    return sampleWaveform([depth](double x) { return std::sin(depth * std::sin(x)); });
}

std::vector<double> bitWaveform(int f)
{
    // The step count falls from 32 at frame 0 to 1 at frame 31, where the wave becomes round(sin
    // x), the three-level shape checked at the end of this file.
    const double steps = 32 - f;
    return sampleWaveform([steps](double x) { return std::round(steps * std::sin(x)) / steps; });
}

// Spectrum with the sampled frames' rows measured by direct summation.
SpectrumTable directSpectrum(std::vector<double> (*waveform)(int), int harmonicStep)
{
    // Only the sampled frames' rows are filled, so the lookup recipe built from this table is
    // compared only at those frames.
    SpectrumTable table = makeSpectrumTable();
    for (int f : sampledFrames)
    {
        const std::vector<double> y = waveform(f);
        // A step of 2 measures only the odd harmonics; the even ones keep their made value, and
        // the Vikt spectrum test shows they are zero.
        for (int n = 1; n <= 256; n += harmonicStep)
            table[static_cast<size_t>(f)][static_cast<size_t>(n)] = directCoefficient(y, n);
    }
    return table;
}

// One frame at all ten levels: the recipe's sines summed one by one in long double,
// divided by the level-0 peak (floor 0.000001).
std::vector<double> referenceFrame(const HarmonicRecipe& recipe, int f)
{
    // Index 0 is unused; harmonics run from 1 to 256.
    std::vector<float> amplitude(257), phase(257);
    for (int n = 1; n <= 256; ++n)
        recipe(Wavetable::frameMorph(f), n, amplitude[static_cast<size_t>(n)], phase[static_cast<size_t>(n)]);

    std::vector<double> levels(Wavetable::numLevels * frameSize);
    for (int i = 0; i < frameSize; ++i)
    {
        long double sum = 0.0L;
        for (int n = 1; n <= 256; ++n)
        {
            if (amplitude[static_cast<size_t>(n)] != 0.0f)
            {
                // Reducing n x i modulo the frame size keeps the sine's argument within one
                // period. For example, n = 256 and i = 1023 reduce to 768 / 1024 of a turn.
                const double w = twoPi * static_cast<double>((n * i) % frameSize) / frameSize;
                sum += static_cast<long double>(amplitude[static_cast<size_t>(n)])
                       * std::sin(w + static_cast<double>(phase[static_cast<size_t>(n)]));
            }
            // After harmonic n is added, the running sum is stored for every level that keeps
            // exactly n harmonics. Level 0 therefore gets all 256, while levels 8 and 9 both get
            // the sum after harmonic 1.
            for (int level = 0; level < Wavetable::numLevels; ++level)
                if (Wavetable::harmonicsAtLevel(level) == n)
                    levels[static_cast<size_t>(level * frameSize + i)] = static_cast<double>(sum);
        }
    }
    // Every level is divided by the level-0 peak, so the higher levels may peak away from 1. The
    // floor keeps a silent frame at zero instead of dividing by zero.
    double peak = 0.000001;
    for (int i = 0; i < frameSize; ++i)
        peak = std::max(peak, std::fabs(levels[static_cast<size_t>(i)]));
    for (double& v : levels)
        v /= peak;
    return levels;
}

float levelZeroPeak(const Wavetable& table, int f)
{
    const float* s = table.frame(0, f);
    float peak = 0.0f;
    for (int i = 0; i < frameSize; ++i)
        peak = std::max(peak, std::fabs(s[i]));
    return peak;
}
} // namespace

TEST(WavetableBank, HoldsTwelveNamedTablesInOrder)
{
    const char* const names[] = { "Analog", "Vokal",   "FM",   "Metall", "Korpask",       "Additiv",
                                  "Sync",   "Vikt",    "Orgel", "Glas",  "K\xc3\xb6r", "Bit" };
    ASSERT_EQ(bank().size(), static_cast<size_t>(choiceCount<BankTable>));
    for (size_t t = 0; t < bank().size(); ++t)
    {
        EXPECT_EQ(bank()[t].name, names[t]);
        // 327680 is 10 levels x 32 frames x 1024 samples, consistent with the offset of 32768 per
        // level and 1024 per frame checked below.
        EXPECT_EQ(bank()[t].data.size(), 327680u);
    }
    EXPECT_EQ(bank()[choiceIndex(BankTable::kor)].name.size(), 4u); // "Kör": the ö is two bytes

    const int harmonics[] = { 256, 128, 64, 32, 16, 8, 4, 2, 1, 1 };
    for (int level = 0; level < Wavetable::numLevels; ++level)
        EXPECT_EQ(Wavetable::harmonicsAtLevel(level), harmonics[level]);
    EXPECT_EQ(bank()[3].frame(2, 5), bank()[3].data.data() + 2 * 32768 + 5 * 1024);
}

// The bank, and so every sound, is the same on a processor without the wide vectors.
TEST(WavetableBank, IsTheSameAtEveryVectorWidth)
{
    const WavetableBank narrow = buildWavetableBank(VectorWidth::narrow);
    ASSERT_EQ(narrow.size(), bank().size());
    for (size_t t = 0; t < narrow.size(); ++t)
        EXPECT_TRUE(narrow[t].data == bank()[t].data) << narrow[t].name;
}

TEST(WavetableBank, FramesPeakAtOneWithFiniteValuesAndEqualTopLevels)
{
    for (const Wavetable& table : bank())
    {
        for (float v : table.data)
            ASSERT_TRUE(std::isfinite(v)) << table.name;
        for (int f = 0; f < Wavetable::numFrames; ++f)
        {
            // The peak must be exactly 1.0f, not merely close to it.
            EXPECT_EQ(levelZeroPeak(table, f), 1.0f) << table.name << " frame " << f;
            // Levels 8 and 9 both keep a single harmonic, so their frames must be byte-identical.
            EXPECT_EQ(std::memcmp(table.frame(8, f), table.frame(9, f), frameSize * sizeof(float)), 0)
                << table.name << " frame " << f;
        }
    }
}

TEST(WavetableBank, MatchesTheDirectSineSumOfEveryRecipe)
{
    // The order must match the bank's, because recipes[t] is checked against bank()[t]. The two
    // lookup entries pass only if the builder's measured spectra agree with the direct sums.
    const HarmonicRecipe recipes[] = {
        analogRecipe,  vokalRecipe,   fmRecipe,
        metallRecipe,  korpaskRecipe, additivRecipe,
        syncRecipe,    spectrumLookupRecipe(directSpectrum(viktWaveform, 2)),
        orgelRecipe,   glasRecipe,    korRecipe,
        spectrumLookupRecipe(directSpectrum(bitWaveform, 1)),
    };
    for (size_t t = 0; t < std::size(recipes); ++t)
    {
        for (int f : sampledFrames)
        {
            const std::vector<double> reference = referenceFrame(recipes[t], f);
            double worst = 0.0;
            for (int level = 0; level < Wavetable::numLevels; ++level)
            {
                const float* s = bank()[t].frame(level, f);
                for (int i = 0; i < frameSize; ++i)
                    worst = std::max(worst, std::fabs(s[i] - reference[static_cast<size_t>(level * frameSize + i)]));
            }
            EXPECT_LE(worst, 1e-5) << bank()[t].name << " frame " << f;
        }
    }
}

TEST(RenderWavetable, CallsTheRecipePerFrameInHarmonicOrder)
{
    std::vector<std::pair<float, int>> calls;
    // Each call is recorded. Only harmonic 1 gets an amplitude, so every frame has sound to
    // normalise.
    renderWavetable("x", [&calls](float morph, int n, float& amplitude, float& phase) {
        calls.emplace_back(morph, n);
        amplitude = n == 1 ? 1.0f : 0.0f;
        phase = 0.0f;
    });
    // There are 32 frames x 256 harmonics, called frame by frame with harmonics in rising order.
    ASSERT_EQ(calls.size(), 32u * 256u);
    for (int f = 0; f < 32; ++f)
        for (int n = 1; n <= 256; ++n)
        {
            const auto& call = calls[static_cast<size_t>(f * 256 + n - 1)];
            // The morph for frame f must be exactly f / 31 in float, and the last frame's morph
            // must be exactly 1.0f.
            ASSERT_EQ(call.first, static_cast<float>(f) / 31.0f);
            ASSERT_EQ(call.second, n);
        }
    EXPECT_EQ(calls.back().first, 1.0f);
}

TEST(RenderWavetable, SilentFramesStayZeroBesideNormalisedOnes)
{
    // Frames 0-7 silent, 8-15 peaking below the divisor's floor of 0.000001 (divided by the floor),
    // 16-23 just above it and 24-31 well above (both normalised to 1).
    auto amplitudeOf = [](int frame) { return frame < 8 ? 0.0f : frame < 16 ? 4e-7f : frame < 24 ? 2e-6f : 0.001f; };
    const Wavetable table = renderWavetable("x", [&](float morph, int n, float& amplitude, float& phase) {
        // The frame index is recovered from the morph by rounding morph x 31.
        amplitude = n == 5 ? amplitudeOf(static_cast<int>(std::lround(morph * 31.0f))) : 0.0f;
        phase = 0.0f;
    });
    double sinePeak = 0.0;
    for (int i = 0; i < frameSize; ++i)
        sinePeak = std::max(sinePeak, std::fabs(std::sin(5.0 * twoPi * i / frameSize)));
    EXPECT_EQ(table.name, "x");
    for (int f = 0; f < 32; ++f)
    {
        // The sampled sine peak is slightly below 1 because no sample lands exactly on a crest of
        // harmonic 5. For example, frames 8-15 peak near 4e-7, which becomes about 0.4 after
        // division by the floor.
        const double peak = amplitudeOf(f) * sinePeak;
        EXPECT_NEAR(levelZeroPeak(table, f), peak > 1e-6 ? 1.0 : peak / 1e-6, 1e-5) << f;
        for (int level = 0; level < Wavetable::numLevels && f < 8; ++level)
            for (int i = 0; i < frameSize; ++i)
                ASSERT_EQ(table.frame(level, f)[i], 0.0f) << f << " " << level << " " << i;
    }
}

TEST(RenderWavetable, AddsPhaseInsideTheSineAndDropsHarmonicsAboveEachLevel)
{
    // Harmonic 3 at phase pi/2 is a cosine; harmonic 1 is a quiet sine that survives every level.
    const Wavetable table = renderWavetable("x", [](float, int n, float& amplitude, float& phase) {
        amplitude = n == 3 ? 2.0f : (n == 1 ? 0.5f : 0.0f);
        phase = n == 3 ? 1.57079632679f : 0.0f;
    });
    auto expected = [](int level, int i) {
        const double w = twoPi * i / frameSize;
        // The harmonic count is 256 >> level, clamped at 1. Levels 7-9 keep fewer than 3 harmonics
        // and so lose the cosine, but they are still divided by the level-0 peak.
        return (std::max(256 >> level, 1) >= 3 ? 2.0 * std::cos(3.0 * w) : 0.0) + 0.5 * std::sin(w);
    };
    double peak = 0.0;
    for (int i = 0; i < frameSize; ++i)
        peak = std::max(peak, std::fabs(expected(0, i)));
    for (int level = 0; level < Wavetable::numLevels; ++level)
    {
        const float* s = table.frame(level, 7);
        for (int i = 0; i < frameSize; ++i)
            ASSERT_NEAR(s[i], expected(level, i) / peak, 1e-6) << level << " " << i;
    }
}

TEST(SpectrumMeasurement, ViktHoldsOddBesselHarmonicsOnly)
{
    const SpectrumTable vikt = measureViktSpectrum();
    ASSERT_EQ(vikt.size(), 32u);
    for (int f = 0; f < 32; ++f)
    {
        for (int n = 0; n <= 256; n += 2)
            ASSERT_EQ(vikt[static_cast<size_t>(f)][static_cast<size_t>(n)], 0.0f) << f << " " << n;
        // sin(Q sin x) = 2 (J1(Q) sin x + J3(Q) sin 3x + ...)
        const double depth = 1.0f + 6.0f * static_cast<float>(f) / 31.0f;
        // Only the first eleven odd harmonics are checked against 2 J_n(depth).
        for (int n = 1; n <= 21; n += 2)
            EXPECT_NEAR(vikt[static_cast<size_t>(f)][static_cast<size_t>(n)],
                        2.0 * std::cyl_bessel_j(static_cast<double>(n), depth), 1e-6)
                << f << " " << n;
    }
}

TEST(SpectrumMeasurement, AgreesWithTheDirectSumOverTwoThousandPoints)
{
    const SpectrumTable vikt = measureViktSpectrum();
    const SpectrumTable bit = measureBitSpectrum();
    const SpectrumTable directVikt = directSpectrum(viktWaveform, 2);
    const SpectrumTable directBit = directSpectrum(bitWaveform, 1);
    for (int f : sampledFrames)
        for (int n = 1; n <= 256; ++n)
        {
            const size_t row = static_cast<size_t>(f), col = static_cast<size_t>(n);
            // The builder's measurement and this file's direct sum must agree to 1e-6 at every
            // harmonic of the sampled frames.
            ASSERT_NEAR(vikt[row][col], directVikt[row][col], 1e-6) << f << " " << n;
            ASSERT_NEAR(bit[row][col], directBit[row][col], 1e-6) << f << " " << n;
        }
}

TEST(SpectrumMeasurement, BitLastFrameIsAThreeLevelWave)
{
    // round(sin x): +1 over (pi/6, 5pi/6), -1 over (7pi/6, 11pi/6), 0 elsewhere. Away from
    // the steps the band-limited frame sits flat at the three levels, scaled by the
    // divisor that includes the ringing's overshoot.
    const float* s = bank()[11].frame(0, 31);
    // Sample 256 is a quarter period (x = pi/2, three twelfths), the middle of the positive
    // plateau.
    const float plateau = s[256];
    EXPECT_GT(plateau, 0.85f);
    EXPECT_LT(plateau, 1.0f);
    for (int i = 0; i < frameSize; ++i)
    {
        const double twelfths = 12.0 * i / frameSize;
        const double toStep = std::min({ std::fabs(twelfths - 1.0), std::fabs(twelfths - 5.0),
                                         std::fabs(twelfths - 7.0), std::fabs(twelfths - 11.0) });
        // Samples within 0.2 twelfths of a step at 1, 5, 7 or 11 twelfths are skipped, because
        // band-limited ringing dominates there.
        if (toStep < 0.2)
            continue;
        const double level = (twelfths > 1.0 && twelfths < 5.0) ? 1.0 : (twelfths > 7.0 && twelfths < 11.0) ? -1.0 : 0.0;
        ASSERT_NEAR(s[i], level * plateau, 0.02) << i;
        // The frame must be odd-symmetric: s[i] equals -s[N - i].
        ASSERT_NEAR(s[i], -s[(frameSize - i) % frameSize], 1e-6) << i;
    }
}
