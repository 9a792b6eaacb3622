/*
 * Computes, for a morph value and a harmonic number, the amplitude and phase that describe one
 * frame of a wavetable. Each recipe is a closed-form function of its two inputs. Recipes that
 * scatter values draw them from recipeRandom, which hashes the harmonic with a fixed stream
 * constant, so each call with the same inputs gives the same result. spectrumLookupRecipe instead
 * captures a measured table and reads the row that the morph selects.
 */
#include "HarmonicRecipes.h"

#include "Random.h"
#include "Wavetable.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr float pi = 3.14159265358979323846f;
constexpr float twoPi = 6.28318530717958647692f;

constexpr float vowelFormants[5][3] = {
    { 800.0f, 1150.0f, 2900.0f },
    { 400.0f, 2000.0f, 2550.0f },
    { 300.0f, 2200.0f, 3000.0f },
    { 450.0f, 800.0f, 2830.0f },
    { 325.0f, 700.0f, 2530.0f },
};

constexpr int drawbarHarmonics[9] = { 1, 2, 3, 4, 6, 8, 10, 12, 16 };
} // namespace

float recipeRandom(int harmonic, uint32_t stream)
{
    // Mixing the harmonic with a per-recipe stream constant gives each recipe its own unrelated
    // sequence; the low 16 bits are scaled so both 0 and 1 can occur.
    uint32_t x = (static_cast<uint32_t>(harmonic) * 0x9E3779B1u) ^ stream;
    x = mixHash(x);
    return static_cast<float>(x & 0xFFFFu) / 65535.0f;
}

// The first term is (x/2)^order / order!, and each further term multiplies by -(x²/4) /
// ((i+1)(order+i+1)). For example, any order above 0 at x = 0 gives 0.
float besselJ(int order, float x)
{
    const float halfX = x * 0.5f;
    float term = 1.0f;
    for (int j = 1; j <= order; ++j)
        term = term * (halfX / static_cast<float>(j));

    const float step = -(x * x * 0.25f);
    float sum = term;
    for (int i = 0; i < 11; ++i)
    {
        term = term * step / static_cast<float>((i + 1) * (order + i + 1));
        sum += term;
    }
    return sum;
}

// Only odd harmonics receive energy: J_k goes to harmonic 2k+1 and J_k with a sign that alternates
// in k goes to 2k−1. At morph 0 the index is 0, so harmonic 1 gets J0(0) = 1 and all others get 0.
float fmHarmonic(float morph, int harmonic)
{
    const float index = 8.0f * morph;
    float amplitude = 0.0f;
    for (int k = 0; k <= 19; ++k)
        if (2 * k + 1 == harmonic)
            amplitude += besselJ(k, index);
    for (int k = 1; k <= 19; ++k)
        if (2 * k - 1 == harmonic)
            amplitude += ((k % 2 == 1) ? -1.0f : 1.0f) * besselJ(k, index);
    return amplitude;
}

void analogRecipe(float m, int n, float& amplitude, float& phase)
{
    const float nf = static_cast<float>(n);
    const float odd = (n % 2 == 1) ? 1.0f / nf : 0.0f;
    // Below the midpoint the spectrum fades from all harmonics at 1/n toward odd ones only, so m =
    // 0.25 and n = 2 gives 0.5/2 = 0.25. Above it, a sine term whose width narrows with p takes
    // over.
    if (m < 0.5f)
    {
        amplitude = (1.0f - 2.0f * m) / nf + 2.0f * m * odd;
    }
    else
    {
        const float p = 2.0f * m - 1.0f;
        amplitude = std::sin(pi * nf * (0.5f - 0.45f * p)) / nf * p + (2.0f - 2.0f * m) * odd;
    }
    phase = 0.0f;
}

void vokalRecipe(float m, int n, float& amplitude, float& phase)
{
    // Four segments interpolate between five vowel rows; the cap makes m = 1 land on v = 3, t = 1,
    // the last row. For example, m = 0.6 gives v = 2, t = 0.4.
    const int v = std::min(static_cast<int>(4.0f * m), 3);
    const float t = 4.0f * m - static_cast<float>(v);
    const float frequency = 110.0f * static_cast<float>(n);
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        const float centre = (1.0f - t) * vowelFormants[v][k] + t * vowelFormants[v + 1][k];
        const float width = 80.0f + 60.0f * static_cast<float>(k);
        const float weight = (k == 0) ? 1.0f : 0.5f / static_cast<float>(k);
        const float z = (frequency - centre) / width;
        sum += weight * std::exp(-0.5f * (z * z));
    }
    amplitude = (1.0f / std::sqrt(static_cast<float>(n))) * sum;
    phase = 0.0f;
}

void fmRecipe(float m, int n, float& amplitude, float& phase)
{
    amplitude = fmHarmonic(m, n);
    phase = 0.0f;
}

void metallRecipe(float m, int n, float& amplitude, float& phase)
{
    // A harmonic sounds when its draw falls below 0.25 + 0.6m, so more harmonics join as morph
    // rises.
    const bool present = 0.6f * m + 0.25f > recipeRandom(n, 0x53929F28u);
    amplitude = present
                    ? std::pow(static_cast<float>(n), 0.3f * m - 0.8f) * (recipeRandom(n, 0x77195DF2u) + 0.5f)
                    : 0.0f;
    phase = twoPi * recipeRandom(n, 0x6B41C904u);
}

void korpaskRecipe(float m, int n, float& amplitude, float& phase)
{
    amplitude = std::pow(static_cast<float>(n), m - 1.6f) * (recipeRandom(n, 0x4412A5FDu) + 0.4f);
    phase = twoPi * recipeRandom(n, 0xBE26DB86u);
}

void additivRecipe(float m, int n, float& amplitude, float& phase)
{
    // The first count harmonics sound at 1/√n, and the next is faded by the fraction. For example,
    // m = 0.51 gives count 25.48, so n = 26 gets 0.48/√26.
    const float count = 48.0f * m + 1.0f;
    const float whole = static_cast<float>(static_cast<int>(count));
    const float root = std::sqrt(static_cast<float>(n));
    amplitude = (count >= static_cast<float>(n)) ? 1.0f / root : 0.0f;
    if (n == static_cast<int>(count) + 1)
        amplitude = (count - whole) / root;
    phase = 0.0f;
}

void syncRecipe(float m, int n, float& amplitude, float& phase)
{
    const float centre = 6.0f * m + 1.0f;
    const float d = static_cast<float>(n) - centre;
    // Near the centre the limit 1 replaces 0/0. At m = 0 the centre is 1, so every other harmonic
    // lands on a zero of the sinc.
    const float s = (std::fabs(d) < 0.0001f) ? 1.0f : std::sin(pi * d) / (pi * d);
    amplitude = s / std::max(std::sqrt(static_cast<float>(n)), 1.0f);
    phase = 0.0f;
}

void orgelRecipe(float m, int n, float& amplitude, float& phase)
{
    amplitude = 0.0f;
    for (int i = 0; i < 9; ++i)
    {
        // Only the nine drawbar harmonics sound, each at a level between 0 and 1 that moves with
        // morph at its own rate and offset.
        if (n == drawbarHarmonics[i])
        {
            const float fi = static_cast<float>(i);
            amplitude = 0.5f + 0.5f * std::sin(twoPi * ((fi + 1.0f) * m * 0.37f + 0.21f * fi));
            break;
        }
    }
    phase = 0.0f;
}

void glasRecipe(float m, int n, float& amplitude, float& phase)
{
    if (n == 1)
    {
        amplitude = 1.0f;
    }
    else
    {
        // The spacing runs from 2 to 14. For example, m = 0.5 gives spacing 8, and n = 16 gets
        // 0.6/√2.
        const int spacing = 2 + static_cast<int>(12.0f * m);
        amplitude = (n % spacing == 0)
                        ? 0.6f / std::sqrt(static_cast<float>(n) / static_cast<float>(spacing))
                        : 0.0f;
    }
    phase = 0.0f;
}

void korRecipe(float m, int n, float& amplitude, float& phase)
{
    const float nf = static_cast<float>(n);
    const float z = (nf - (20.0f * m + 3.0f)) / (6.0f * m + 3.0f);
    amplitude = std::exp(-0.5f * (z * z)) + 0.6f / nf;
    // Phase scatter grows with morph, so at m = 0 every phase is 0.
    phase = twoPi * m * recipeRandom(n, 0x3492ACD2u);
}

SpectrumTable makeSpectrumTable()
{
    SpectrumRow zeros{};
    return SpectrumTable(Wavetable::numFrames, zeros);
}

HarmonicRecipe spectrumLookupRecipe(SpectrumTable table)
{
    return [table = std::move(table)](float m, int n, float& amplitude, float& phase) {
        // The table has one row per frame; morph f / 31 picks row f.
        const long row = std::clamp(std::lround(31.0f * m), 0L, static_cast<long>(Wavetable::numFrames - 1));
        // Harmonics outside 1 to maxHarmonics give 0 rather than indexing the row.
        amplitude = (n >= 1 && n <= Wavetable::maxHarmonics) ? table[static_cast<size_t>(row)][static_cast<size_t>(n)] : 0.0f;
        phase = 0.0f;
    };
}
