#include "VectorWidth.h"
#include "SimdLanes.h"

namespace
{
VectorWidth detectWidestVectorWidth()
{
#ifdef VELMORAN_HAVE_AVX2
    __builtin_cpu_init();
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
