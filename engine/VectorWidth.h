#pragma once

// The vectors the engine's kernels are built for: four lanes (SSE2) everywhere, or eight (AVX2)
// on processors that have them. Both widths give the same bits.
enum class VectorWidth
{
    narrow,
    wide
};

// The widest vectors this processor runs, detected once.
VectorWidth widestVectorWidth();
