/*
 * Checks the harmonic recipes, functions that take a morph position in 0..1 and a harmonic number
 * n and write an amplitude and a phase through two reference outputs. A helper fills both outputs
 * with sentinel values before each call, so a recipe that skips a write is caught. The first test
 * pins recipeRandom, a per-harmonic value keyed by a stream constant that several recipes draw
 * from. Each recipe then gets exact or tolerance checks at chosen morphs and harmonics, with
 * besselJ checked before the FM recipe that uses it. The last test checks that the table-driven
 * recipe keeps its own copy of the table.
 */
#include "HarmonicRecipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdint>

namespace
{
// Float 2π: the upper bound every recipe's phase must stay within, and the factor in the exact
// phase expectations below, which are computed in float.
constexpr float twoPi = 6.28318530717958647692f;
// Double π for expectations computed in double and compared with a tolerance.
constexpr double pi = 3.14159265358979323846;

// One recipe result. evaluate returns it by value, so a test can check both outputs of one call.
struct Harmonic
{
    float amplitude;
    float phase;
};

// Calls a recipe with outputs pre-set to garbage, so a missing write shows.
Harmonic evaluate(const HarmonicRecipe& recipe, float morph, int n)
{
    // Sentinels: the all-recipes test asserts that both have changed, and 456 also lies above 2π.
    Harmonic h{ 123.0f, 456.0f };
    recipe(morph, n, h.amplitude, h.phase);
    return h;
}
} // namespace

// recipeRandom gives an integer over 65535 for each (harmonic, stream) pair. The table pins four
// such integers, so any change in the generator shows, and the loop checks the range and the
// spread.
TEST(RecipeRandom, GivesTheKnownValuesAndStaysInRange)
{
    struct Case
    {
        int n;
        // Selects the sequence. The same constants come back in the Metall and Kor tests, which
        // rely on these known values.
        uint32_t stream;
        // Expected numerator: the result must equal raw / 65535 exactly, not merely come close.
        int raw;
    };
    const Case cases[] = {
        { 1, 0x6B41C904u, 21273 },
        { 2, 0x6B41C904u, 17835 },
        { 1, 0x53929F28u, 20646 },
        { 1, 0x3492ACD2u, 21943 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(recipeRandom(c.n, c.stream), static_cast<float>(c.raw) / 65535.0f) << c.n << " " << c.stream;

    // Over 256 harmonics of one stream the mean must lie within 0.08 of 0.5. This is a loose check
    // that the values spread over 0..1 instead of clustering.
    double sum = 0.0;
    for (int n = 1; n <= 256; ++n)
    {
        const float r = recipeRandom(n, 0x77195DF2u);
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 1.0f);
        sum += r;
    }
    EXPECT_NEAR(sum / 256.0, 0.5, 0.08);
}

// Sweeps all 11 recipes over 32 evenly spaced morphs (f / 31, so 0 and 1 are both hit) and over
// harmonics 1 to 256.
TEST(HarmonicRecipes, EveryRecipeWritesBothOutputsWithFiniteValues)
{
    // The lookup recipe gets an untouched table, which the last test shows holds only zeros.
    const HarmonicRecipe recipes[] = { analogRecipe, vokalRecipe,  fmRecipe,    metallRecipe,
                                       korpaskRecipe, additivRecipe, syncRecipe, orgelRecipe,
                                       glasRecipe,    korRecipe,     spectrumLookupRecipe(makeSpectrumTable()) };
    for (size_t r = 0; r < std::size(recipes); ++r)
        for (int f = 0; f < 32; ++f)
            for (int n = 1; n <= 256; ++n)
            {
                const Harmonic h = evaluate(recipes[r], static_cast<float>(f) / 31.0f, n);
                ASSERT_TRUE(std::isfinite(h.amplitude)) << r << " " << f << " " << n;
                ASSERT_NE(h.amplitude, 123.0f);
                ASSERT_NE(h.phase, 456.0f);
                // Phase must lie in 0..2π inclusive for every recipe, morph and harmonic.
                ASSERT_GE(h.phase, 0.0f);
                ASSERT_LE(h.phase, twoPi);
            }
}

// Morph 0 gives 1/n (sawtooth). Morph 0.5 keeps only the odd harmonics at 1/n (square). Morph 1
// ends on a pulse. At morph 0.7 the phase is 0 for every harmonic.
TEST(AnalogRecipe, MovesFromSawtoothThroughSquareToPulse)
{
    for (int n = 1; n <= 256; ++n)
    {
        EXPECT_EQ(evaluate(analogRecipe, 0.0f, n).amplitude, 1.0f / static_cast<float>(n)) << n;
        const float square = (n % 2 == 1) ? 1.0f / static_cast<float>(n) : 0.0f;
        EXPECT_EQ(evaluate(analogRecipe, 0.5f, n).amplitude, square) << n;
        EXPECT_EQ(evaluate(analogRecipe, 0.7f, n).phase, 0.0f);
    }
    // Pulse of width 0.05: harmonic 20 sits on a zero of sin(pi n w).
    EXPECT_NEAR(evaluate(analogRecipe, 1.0f, 20).amplitude, 0.0f, 1e-6f);
    // For n = 1 the expected value is sin(π · 1 · 0.05) ≈ 0.1564, so the pulse amplitude is not
    // simply 1/n.
    EXPECT_NEAR(evaluate(analogRecipe, 1.0f, 1).amplitude, std::sin(3.14159265f * 0.05f), 1e-6f);
}

TEST(VokalRecipe, SumsThreeFormantsOfTheVowelAtTheMorph)
{
    // Morph 0 is vowel 0; morph 1 ends on vowel 4.
    auto expected = [](int n, const double (&f)[3]) {
        double sum = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            // Gaussian formant k, centred on f[k] Hz against the harmonic's frequency 110 n, with
            // widths 80, 140 and 200 Hz for k = 0, 1, 2.
            const double z = (110.0 * n - f[k]) / (80.0 + 60.0 * k);
            // Weights 1, 0.5 and 0.25 for the three formants.
            sum += (k == 0 ? 1.0 : 0.5 / k) * std::exp(-0.5 * z * z);
        }
        // Divided by sqrt(n), so the sum at n = 4 is halved.
        return sum / std::sqrt(static_cast<double>(n));
    };
    const double vowel0[3] = { 800, 1150, 2900 };
    const double vowel4[3] = { 325, 700, 2530 };
    const double halfway12[3] = { 350, 2100, 2775 }; // morph 0.375: halfway from vowel 1 to vowel 2
    // The harmonics put 110 n near formant centres (n = 7 is 770 Hz, near 800) and far from them
    // (n = 100 is 11 kHz, where almost nothing remains).
    for (int n : { 1, 3, 7, 10, 23, 26, 100 })
    {
        EXPECT_NEAR(evaluate(vokalRecipe, 0.0f, n).amplitude, expected(n, vowel0), 1e-6) << n;
        EXPECT_NEAR(evaluate(vokalRecipe, 1.0f, n).amplitude, expected(n, vowel4), 1e-6) << n;
        EXPECT_NEAR(evaluate(vokalRecipe, 0.375f, n).amplitude, expected(n, halfway12), 1e-6) << n;
    }
}

TEST(BesselJ, MatchesTheLibraryFunction)
{
    for (int k = 0; k <= 19; ++k)
    {
        // At x = 0, J0 is exactly 1 and every higher order is exactly 0. The loop then compares
        // orders 0 to 19 with the standard library's cyl_bessel_j at small arguments.
        EXPECT_EQ(besselJ(k, 0.0f), k == 0 ? 1.0f : 0.0f) << k;
        for (float x : { 0.5f, 1.0f, 2.5f, 4.0f })
            EXPECT_NEAR(besselJ(k, x), std::cyl_bessel_j(static_cast<double>(k), static_cast<double>(x)), 2e-6)
                << k << " " << x;
    }
    // Twelve terms still hold to about 1e-3 at the largest index, 8.
    EXPECT_NEAR(besselJ(0, 8.0f), std::cyl_bessel_j(0.0, 8.0), 2e-3);
}

// Morph 0 is a pure sine. For any morph above 0, only odd harmonics up to 39 may be non-zero, each
// built from a pair of neighbouring Bessel terms at an index the morph scales.
TEST(FmRecipe, PairsBesselTermsOnOddHarmonicsOnly)
{
    for (int n = 1; n <= 256; ++n)
        EXPECT_EQ(evaluate(fmRecipe, 0.0f, n).amplitude, n == 1 ? 1.0f : 0.0f) << n;

    for (float m : { 0.1f, 0.5f, 0.77f, 1.0f })
        for (int n = 1; n <= 256; ++n)
            if (n % 2 == 0 || n > 39)
            {
                EXPECT_EQ(evaluate(fmRecipe, m, n).amplitude, 0.0f) << m << " " << n;
            }

    // Index 4: J0 - J1, J1 + J2, J2 - J3; harmonic 39 holds J19 alone.
    auto j = [](int k, double x) { return std::cyl_bessel_j(static_cast<double>(k), x); };
    // Harmonic 2k + 1 pairs J_k with J_(k+1), with the sign alternating: 1 gives J0 − J1, 3 gives
    // J1 + J2, 5 gives J2 − J3. Morph 0.5 gives index 4, half of the largest index, 8.
    EXPECT_NEAR(fmHarmonic(0.5f, 1), j(0, 4) - j(1, 4), 1e-5);
    EXPECT_NEAR(fmHarmonic(0.5f, 3), j(1, 4) + j(2, 4), 1e-5);
    EXPECT_NEAR(fmHarmonic(0.5f, 5), j(2, 4) - j(3, 4), 1e-5);
    // 39 = 2 · 19 + 1 has no partner beyond J19, so it must equal besselJ(19, 4) exactly. This is
    // why 39 is the last harmonic that can sound.
    EXPECT_EQ(fmHarmonic(0.5f, 39), besselJ(19, 4.0f));
}

TEST(MetallRecipe, HarmonicsAppearAsMorphGrows)
{
    const Harmonic first = evaluate(metallRecipe, 0.0f, 1);
    EXPECT_EQ(first.amplitude, 0.0f);
    // 21273 / 65535 is recipeRandom(1, 0x6B41C904) from the first test, so the phase comes from
    // that stream even though the amplitude is 0.
    EXPECT_EQ(first.phase, twoPi * (21273.0f / 65535.0f)); // written for absent harmonics too

    // Share of the 256 harmonics with a non-zero amplitude. It sits near 0.25 at morph 0 and near
    // 0.85 at morph 1, matching the threshold 0.6 m + 0.25 tested below.
    auto presentShare = [](float m) {
        int present = 0;
        for (int n = 1; n <= 256; ++n)
            present += evaluate(metallRecipe, m, n).amplitude != 0.0f ? 1 : 0;
        return present / 256.0;
    };
    EXPECT_NEAR(presentShare(0.0f), 0.25, 0.08);
    EXPECT_NEAR(presentShare(1.0f), 0.85, 0.08);

    for (float m : { 0.0f, 1.0f })
        for (int n = 1; n <= 256; ++n)
        {
            const float a = evaluate(metallRecipe, m, n).amplitude;
            // Present harmonics follow n^(0.3 m − 0.8) times a factor in 0.5..1.5. At morph 0,
            // harmonic 32 has slope 32^−0.8 = 2^−4 = 0.0625.
            const float slope = std::pow(static_cast<float>(n), 0.3f * m - 0.8f);
            if (a != 0.0f)
            {
                // The 0.9999 and 1.0001 factors leave room for float rounding at the ends of the
                // 0.5..1.5 band.
                EXPECT_GE(a, 0.5f * slope * 0.9999f) << n;
                EXPECT_LE(a, 1.5f * slope * 1.0001f) << n;
            }
        }
}

// The presence threshold is strict: at the morph where 0.6 m + 0.25 equals the fundamental's
// random value the fundamental is absent, one step of the morph above it is present.
TEST(MetallRecipe, PresenceThresholdOnBothSides)
{
    // Starts from the algebraic inverse of 0.6 m + 0.25 = r. It then steps m one float at a time,
    // at most 64 steps, until the float expression equals r exactly.
    const float r = recipeRandom(1, 0x53929F28u);
    float m = (r - 0.25f) / 0.6f;
    for (int i = 0; i < 64 && 0.6f * m + 0.25f != r; ++i)
        m = std::nextafter(m, 0.6f * m + 0.25f < r ? 1.0f : 0.0f);
    ASSERT_EQ(0.6f * m + 0.25f, r);
    // above is the first float past m at which the expression exceeds r.
    float above = std::nextafter(m, 1.0f);
    while (!(0.6f * above + 0.25f > r))
        above = std::nextafter(above, 1.0f);
    EXPECT_EQ(evaluate(metallRecipe, m, 1).amplitude, 0.0f);
    // A present fundamental has slope 1^x = 1, so its amplitude is just the band factor:
    // recipeRandom from a second stream plus 0.5.
    EXPECT_FLOAT_EQ(evaluate(metallRecipe, above, 1).amplitude, recipeRandom(1, 0x77195DF2u) + 0.5f);
}

TEST(KorpaskRecipe, EveryHarmonicSoundsUnderAFlatteningSlope)
{
    for (float m : { 0.0f, 0.5f, 1.0f })
        for (int n = 1; n <= 256; ++n)
        {
            const float ratio = evaluate(korpaskRecipe, m, n).amplitude / std::pow(static_cast<float>(n), m - 1.6f);
            EXPECT_GE(ratio, 0.4f * 0.9999f) << m << " " << n;
            EXPECT_LE(ratio, 1.4f * 1.0001f) << m << " " << n;
        }
}

TEST(AdditivRecipe, AddsPartialsThatFadeIn)
{
    auto amp = [](float m, int n) { return evaluate(additivRecipe, m, n).amplitude; };
    // At morph 0 only the fundamental sounds, at 1.
    EXPECT_EQ(amp(0.0f, 1), 1.0f);
    for (int n = 2; n <= 256; ++n)
        EXPECT_EQ(amp(0.0f, n), 0.0f) << n;

    // At morph 1, 48 × 1 + 1 = 49 harmonics sound at 1/sqrt(n), and none above them.
    for (int n = 1; n <= 49; ++n)
        EXPECT_EQ(amp(1.0f, n), 1.0f / std::sqrt(static_cast<float>(n))) << n;
    for (int n = 50; n <= 256; ++n)
        EXPECT_EQ(amp(1.0f, n), 0.0f) << n;

    // 48 x 0.3 + 1 = 15.4: harmonics 1-15 full, 16 at 0.4 of its level.
    EXPECT_EQ(amp(0.3f, 15), 1.0f / std::sqrt(15.0f));
    // 0.4 / sqrt(16) = 0.1. A tolerance is used because 48 × 0.3 in float is not exactly 14.4.
    EXPECT_NEAR(amp(0.3f, 16), 0.4f / 4.0f, 1e-5f);
    EXPECT_EQ(amp(0.3f, 17), 0.0f);

    // 48 x 0.3125 + 1 = 16 exactly: harmonic 16 is full, 17 the fading one at 0.
    EXPECT_EQ(amp(0.3125f, 16), 0.25f);
    // A fractional part of 0 gives the fading harmonic exactly 0, so nothing jumps as the morph
    // crosses a whole count.
    EXPECT_EQ(amp(0.3125f, 17), 0.0f);
}

// The amplitude is a sinc centred at 1 + 6 m (1, 4 and 7 below), scaled by 1 / max(sqrt(n), 1). At
// a whole-number centre, every other harmonic sits on a zero of the sinc.
TEST(SyncRecipe, PeaksAtTheMovingCentre)
{
    struct Case
    {
        float m;
        int centre;
    };
    for (const Case& c : { Case{ 0.0f, 1 }, Case{ 0.5f, 4 }, Case{ 1.0f, 7 } })
    {
        EXPECT_EQ(evaluate(syncRecipe, c.m, c.centre).amplitude,
                  1.0f / std::max(std::sqrt(static_cast<float>(c.centre)), 1.0f));
        // Harmonics 1 to 40 cover several sinc lobes on either side of each centre.
        for (int n = 1; n <= 40; ++n)
            if (n != c.centre)
            {
                EXPECT_NEAR(evaluate(syncRecipe, c.m, n).amplitude, 0.0f, 1e-6f) << c.m << " " << n;
            }
    }
    // Between integers the sinc spreads: centre 2.5 gives harmonic 2 sin(pi/2)/(pi/2)/sqrt 2.
    EXPECT_NEAR(evaluate(syncRecipe, 0.25f, 2).amplitude, (2.0 / pi) / std::sqrt(2.0), 1e-6);
}

// Only the nine drawbar harmonics sound. Drawbar i has level 0.5 + 0.5 sin(2π((i + 1) · 0.37 m +
// 0.21 i)), so each drawbar moves at its own speed from its own offset.
TEST(OrgelRecipe, OnlyDrawbarHarmonicsSound)
{
    const int drawbars[] = { 1, 2, 3, 4, 6, 8, 10, 12, 16 };
    for (float m : { 0.0f, 0.6f })
        for (int n = 1; n <= 256; ++n)
        {
            const float a = evaluate(orgelRecipe, m, n).amplitude;
            const int* found = std::find(std::begin(drawbars), std::end(drawbars), n);
            if (found == std::end(drawbars))
            {
                EXPECT_EQ(a, 0.0f) << n;
                continue;
            }
            // Position of the harmonic in the drawbar list, not the harmonic number.
            const double i = static_cast<double>(found - drawbars);
            EXPECT_NEAR(a, 0.5 + 0.5 * std::sin(2.0 * pi * ((i + 1.0) * m * 0.37 + 0.21 * i)), 1e-5) << n;
        }
    // Drawbar 0 at morph 0 has sin(0) = 0, giving exactly 0.5.
    EXPECT_EQ(evaluate(orgelRecipe, 0.0f, 1).amplitude, 0.5f);
}

// Harmonic 1 is 1. Every multiple k · d gets 0.6 / sqrt(k), and every other harmonic is 0. The
// spacing d is 2 at morph 0 and 14 at morph 1.
TEST(GlasRecipe, FundamentalOverEveryDthHarmonic)
{
    // At spacing 2, every odd harmonic above 1 is silent.
    for (int n = 3; n <= 255; n += 2)
        EXPECT_EQ(evaluate(glasRecipe, 0.0f, n).amplitude, 0.0f) << n;
    EXPECT_EQ(evaluate(glasRecipe, 0.0f, 1).amplitude, 1.0f);
    EXPECT_EQ(evaluate(glasRecipe, 0.0f, 2).amplitude, 0.6f);
    // 4 = 2 · 2, so k = 2 and the level is 0.6 / sqrt 2.
    EXPECT_EQ(evaluate(glasRecipe, 0.0f, 4).amplitude, 0.6f / std::sqrt(2.0f));

    // Spacing 14 at morph 1.
    EXPECT_EQ(evaluate(glasRecipe, 1.0f, 1).amplitude, 1.0f);
    EXPECT_EQ(evaluate(glasRecipe, 1.0f, 2).amplitude, 0.0f);
    EXPECT_EQ(evaluate(glasRecipe, 1.0f, 14).amplitude, 0.6f);
    EXPECT_EQ(evaluate(glasRecipe, 1.0f, 28).amplitude, 0.6f / std::sqrt(2.0f));
    EXPECT_EQ(evaluate(glasRecipe, 1.0f, 15).amplitude, 0.0f);
}

TEST(KorRecipe, HumpMovesAndPhasesScatterWithMorph)
{
    // A Gaussian hump plus a 0.6 / n tail. The hump peaks at harmonic 3 at morph 0 and at harmonic
    // 23 at morph 1.
    EXPECT_FLOAT_EQ(evaluate(korRecipe, 0.0f, 3).amplitude, 1.0f + 0.6f / 3.0f);
    EXPECT_FLOAT_EQ(evaluate(korRecipe, 1.0f, 23).amplitude, 1.0f + 0.6f / 23.0f);
    // Harmonic 32 at morph 1 lies 9 above the centre 23 and gets exp(−0.5) from the hump, one
    // width away.
    EXPECT_NEAR(evaluate(korRecipe, 1.0f, 32).amplitude, std::exp(-0.5 * 1.0) + 0.6 / 32.0, 1e-6);
    // Harmonic 200 at morph 0 is so far from the hump that only the tail 0.6 / 200 = 0.003
    // remains.
    EXPECT_NEAR(evaluate(korRecipe, 0.0f, 200).amplitude, 0.6 / 200.0, 1e-7);

    // Phases are 0 at morph 0 and scale with the morph: m × 2π × recipeRandom(n, stream), using
    // the stream whose first value is 21943.
    for (int n = 1; n <= 256; ++n)
        EXPECT_EQ(evaluate(korRecipe, 0.0f, n).phase, 0.0f) << n;
    EXPECT_EQ(evaluate(korRecipe, 1.0f, 1).phase, twoPi * 1.0f * (21943.0f / 65535.0f));
    EXPECT_NEAR(evaluate(korRecipe, 0.5f, 1).phase, 0.5 * 2.0 * pi * (21943.0 / 65535.0), 1e-5);
}

// A fresh table has 32 rows of 257 zeros, indexed 0..256. Each entry is then set to f · 1000 + n,
// so a read shows which row and column it came from.
TEST(SpectrumLookupRecipe, ReadsTheNearestRowAndOwnsItsTable)
{
    SpectrumTable table = makeSpectrumTable();
    ASSERT_EQ(table.size(), 32u);
    for (size_t f = 0; f < 32; ++f)
        for (size_t n = 0; n <= 256; ++n)
        {
            ASSERT_EQ(table[f][n], 0.0f);
            table[f][n] = static_cast<float>(f * 1000 + n);
        }

    HarmonicRecipe copy;
    {
        // The recipe takes the moved table and is copied out. The original is destroyed at the end
        // of the block, so the later reads through copy pass only if the copy keeps the table
        // alive on its own.
        const HarmonicRecipe original = spectrumLookupRecipe(std::move(table));
        copy = original;
    }
    for (int f = 0; f < 32; ++f)
        for (int n : { 1, 2, 255, 256 })
        {
            const Harmonic h = evaluate(copy, static_cast<float>(f) / 31.0f, n);
            EXPECT_EQ(h.amplitude, static_cast<float>(f * 1000 + n)) << f << " " << n;
            EXPECT_EQ(h.phase, 0.0f);
        }
    // 31 x 0.5 = 15.5 rounds away from zero; just below it rounds down.
    EXPECT_EQ(evaluate(copy, 0.5f, 7).amplitude, 16007.0f);
    // 15.4 / 31 × 31 = 15.4, which rounds to row 15.
    EXPECT_EQ(evaluate(copy, 15.4f / 31.0f, 7).amplitude, 15007.0f);
}
