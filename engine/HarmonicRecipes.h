#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// A harmonic recipe describes one wavetable: for a morph value 0-1 (which frame)
// and a harmonic number 1-256 it writes that harmonic's amplitude and its phase
// in radians. Every recipe writes both outputs on every call.
using HarmonicRecipe = std::function<void(float morph, int harmonic, float& amplitude, float& phase)>;

// Deterministic value 0-1 from a harmonic number and a 32-bit stream constant.
float recipeRandom(int harmonic, uint32_t stream);

// Bessel function of the first kind J_order(x), 12-term power series in single precision.
float besselJ(int order, float x);

// Amplitude of one harmonic of the FM spectrum at modulation index 8 x morph.
float fmHarmonic(float morph, int harmonic);

// The stateless recipes.
void analogRecipe(float morph, int harmonic, float& amplitude, float& phase);
void vokalRecipe(float morph, int harmonic, float& amplitude, float& phase);
void fmRecipe(float morph, int harmonic, float& amplitude, float& phase);
void metallRecipe(float morph, int harmonic, float& amplitude, float& phase);
void korpaskRecipe(float morph, int harmonic, float& amplitude, float& phase);
void additivRecipe(float morph, int harmonic, float& amplitude, float& phase);
void syncRecipe(float morph, int harmonic, float& amplitude, float& phase);
void orgelRecipe(float morph, int harmonic, float& amplitude, float& phase);
void glasRecipe(float morph, int harmonic, float& amplitude, float& phase);
void korRecipe(float morph, int harmonic, float& amplitude, float& phase);

// Measured spectrum: one row per frame, column n holds the amplitude of harmonic n
// (1-256); column 0 is never read.
using SpectrumRow = std::array<float, 257>;
using SpectrumTable = std::vector<SpectrumRow>;

// 32 rows of zeros.
SpectrumTable makeSpectrumTable();

// Recipe that reads its own spectrum table: amplitude = table[round(31 x morph)][n], phase 0.
// The table is taken over; copying the recipe copies it.
HarmonicRecipe spectrumLookupRecipe(SpectrumTable table);
