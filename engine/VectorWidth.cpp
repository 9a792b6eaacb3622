/*
 * Detects the widest vectors this processor runs, once, and only in builds with AVX2 or AVX-512
 * support compiled in; other builds always get narrow.
 */
#include "VectorWidth.h"
#include "SimdLanes.h"

namespace
{
VectorWidth detectWidestVectorWidth()
{
#ifdef VELMORAN_HAVE_AVX2
    __builtin_cpu_init();
#ifdef VELMORAN_HAVE_AVX512
    // All four AVX-512 subsets are required for extraWide.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq")
        && __builtin_cpu_supports("avx512bw"))
        return VectorWidth::extraWide;
#endif
    if (__builtin_cpu_supports("avx2"))
        return VectorWidth::wide;
#endif
    return VectorWidth::narrow;
}
}

VectorWidth widestVectorWidth()
{
    static const VectorWidth widest = detectWidestVectorWidth();
    return widest;
}

std::vector<VectorWidth> availableVectorWidths()
{
    std::vector<VectorWidth> widths;
    for (VectorWidth w : { VectorWidth::narrow, VectorWidth::wide, VectorWidth::extraWide })
        if (w <= widestVectorWidth())
            widths.push_back(w);
    return widths;
}
