#pragma once

#include <vector>

// The vectors the engine's kernels are built for: four lanes (SSE2) everywhere, eight (AVX2) on
// processors that have them, and sixteen (AVX-512) for the reads and sums of oscillators with eight
// unison copies and for the filters of more than four voices on processors that have those
// (everything else runs on eight there). Every width gives the same bits.
enum class VectorWidth
{
    narrow,
    wide,
    extraWide
};

// The widest vectors this processor runs, detected once.
VectorWidth widestVectorWidth();

// Every width this processor runs, narrowest first.
std::vector<VectorWidth> availableVectorWidths();

// Lanes per vector of a width.
constexpr int vectorLanes(VectorWidth width)
{
    return width == VectorWidth::narrow ? 4 : (width == VectorWidth::wide ? 8 : 16);
}
