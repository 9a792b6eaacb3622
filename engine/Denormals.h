#pragma once

#include "SimdLanes.h"

#include <cmath>
#include <cstdint>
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

// flushTinyLanes() of a value on a chain of dependent steps: whether any lane needs it (a magnitude
// below the bound, other than +0) is tested beside the chain, and the flush, rarely needed, is
// taken on a branch, so that the next step need not wait for the test.
template <typename F>
VELMORAN_INLINE F flushTinyLanesOnChain(F x)
{
    using I = simd::IntOf<F>;
    typedef uint32_t U __attribute__((vector_size(sizeof(I))));
    // All bits set where x is not +0: b | -b has the sign bit for every other pattern. In whole
    // numbers, so that it holds with denormals read as zero too.
    const U b = reinterpret_cast<U>(x);
    const I notPlusZero = reinterpret_cast<I>(b | (U{} - b)) >> 31;
    const I needs = (simd::absOf(x) < 1e-20f) & notPlusZero;
    if (__builtin_expect(simd::anyOf<I>(needs), 0))
        return flushTinyLanes(x);
    return x;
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
