#pragma once

#include "SimdLanes.h"

#include <cmath>
#include <xmmintrin.h>

// Recursive states that decay towards silence are set to 0 below this magnitude (-400 dB), so
// they never settle on denormals, which are slow when the FPU does not flush them.
inline float flushTiny(float x)
{
    return std::fabs(x) < 1e-20f ? 0.0f : x;
}

// flushTiny() of every lane of a vector.
template <typename F>
VELMORAN_INLINE F flushTinyLanes(F x)
{
    return simd::absOf(x) < 1e-20f ? F{} : x;
}

// Flush-to-zero and denormals-are-zero on this thread while in scope, as the plug-in runs the
// engine; for rendering outside a host (offline rendering, benchmarks, tests).
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() { _mm_setcsr(saved | flushBits); }
    ~ScopedFlushDenormals() { _mm_setcsr(saved); }
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
    static constexpr unsigned int flushBits = 0x8040u;  // FTZ and DAZ
    unsigned int saved = _mm_getcsr();
};
