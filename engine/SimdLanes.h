#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <immintrin.h>
#define VELMORAN_SIMD_X86 1
#endif

// The engine's one vector type: Simd<N>::Float holds N single-precision lanes, with integer
// (Int), double (Double) and 64-bit integer (Long) companions of the same lane count. A rule
// written once over these types (GCC and Clang vector extensions: arithmetic, comparisons that
// give all-bits masks, `mask ? a : b` selection) compiles to SSE2 code for N = 4 and, inside a
// function built for AVX2 (VELMORAN_TARGET_AVX2), to AVX2 code for N = 8. Every lane operation is
// the IEEE operation it names, so the widths give the same bits. The helpers below keep the same
// rule: written once, for any width.

#if defined(__GNUC__)
#define VELMORAN_INLINE inline __attribute__((always_inline))
#define VELMORAN_NOINLINE __attribute__((noinline))
#else
#define VELMORAN_INLINE inline
#define VELMORAN_NOINLINE
#endif

// The eight-lane primitives below are built for AVX2; a function that uses eight lanes is built
// for AVX2 with everything it calls inlined into it (VELMORAN_TARGET_AVX2).
#if defined(VELMORAN_SIMD_X86) && defined(__GNUC__)
#define VELMORAN_TARGET_AVX2 __attribute__((target("avx2"), flatten))
#define VELMORAN_HAVE_AVX2 1
#else
#define VELMORAN_TARGET_AVX2
#endif

template <int N>
struct Simd
{
    typedef float Float __attribute__((vector_size(4 * N)));
    typedef int32_t Int __attribute__((vector_size(4 * N)));
    typedef double Double __attribute__((vector_size(8 * N)));
    typedef uint64_t Long __attribute__((vector_size(8 * N)));
};

namespace simd
{
template <typename V>
using Lane = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<V&>()[0])>>;

template <typename V>
constexpr int width = static_cast<int>(sizeof(V) / sizeof(Lane<V>));

template <typename V>
using IntOf = typename Simd<width<V>>::Int;

template <typename V>
VELMORAN_INLINE V splat(Lane<V> x)
{
    return V{} + x;
}

template <typename V>
VELMORAN_INLINE V load(const Lane<V>* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V>
VELMORAN_INLINE void store(Lane<V>* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

template <typename F>
VELMORAN_INLINE F absOf(F x)
{
    return reinterpret_cast<F>(reinterpret_cast<IntOf<F>>(x) & 0x7FFFFFFF);
}

// Whole part towards zero for |x| < 2^31.
template <typename F>
VELMORAN_INLINE F truncSmall(F x)
{
    return __builtin_convertvector(__builtin_convertvector(x, IntOf<F>), F);
}

// std::floor of every lane (NaN stays NaN; from 2^23 on every float is whole).
template <typename F>
VELMORAN_INLINE F floorOf(F x)
{
    F t = truncSmall(x);
    t = t > x ? t - 1.0f : t;
    return absOf(x) < 8388608.0f ? t : x;
}

// std::round of every lane: nearest whole number, halves away from zero.
template <typename F>
VELMORAN_INLINE F roundOf(F x)
{
    const F t = truncSmall(x);
    const F away = t + reinterpret_cast<F>((reinterpret_cast<IntOf<F>>(x) & int32_t(0x80000000)) | 0x3F800000);
    const F r = absOf(x - t) >= 0.5f ? away : t;
    return absOf(x) < 8388608.0f ? r : x;
}

// The lanes of a and b at even positions, then those at odd ones: a followed by b unshuffled.
template <typename V>
VELMORAN_INLINE V evensOf(V a, V b)
{
    IntOf<V> mask;
    for (int k = 0; k < width<V>; ++k)
        mask[k] = 2 * k;
    return __builtin_shuffle(a, b, mask);
}

template <typename V>
VELMORAN_INLINE V oddsOf(V a, V b)
{
    IntOf<V> mask;
    for (int k = 0; k < width<V>; ++k)
        mask[k] = 2 * k + 1;
    return __builtin_shuffle(a, b, mask);
}

// True when any lane of a comparison mask is set.
VELMORAN_INLINE bool anyOf(Simd<4>::Int mask)
{
#ifdef VELMORAN_SIMD_X86
    return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

#ifdef VELMORAN_HAVE_AVX2
VELMORAN_TARGET_AVX2 inline bool anyOf(Simd<8>::Int mask)
{
    return _mm256_movemask_ps(reinterpret_cast<__m256>(mask)) != 0;
}
#endif

template <typename I>
VELMORAN_INLINE bool anyOf(I mask)
{
    int32_t any = 0;
    for (int k = 0; k < width<I>; ++k)
        any |= mask[k];
    return any != 0;
}

// base[index[k]] of every lane.
template <typename F>
VELMORAN_INLINE F gather(const float* base, const uint32_t* index)
{
    F v;
    for (int k = 0; k < width<F>; ++k)
        v[k] = base[index[k]];
    return v;
}

// base[index[k]] and base[index[k] + 1] of every lane, as two vectors.
template <typename F>
VELMORAN_INLINE void gatherPairs(const float* base, const uint32_t* index, F& first, F& second)
{
    for (int k = 0; k < width<F>; ++k)
    {
        first[k] = base[index[k]];
        second[k] = base[index[k] + 1];
    }
}

#ifdef VELMORAN_SIMD_X86
// base[i], base[i + 1], base[k], base[k + 1]: two 64-bit loads.
VELMORAN_INLINE __m128 twoPairs(const float* base, uint32_t i, uint32_t k)
{
    const __m128 low = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + i)));
    return _mm_loadh_pi(low, reinterpret_cast<const __m64*>(base + k));
}

VELMORAN_INLINE void gatherPairs(const float* base, const uint32_t* index, Simd<4>::Float& first,
                                 Simd<4>::Float& second)
{
    const __m128 p01 = twoPairs(base, index[0], index[1]);
    const __m128 p23 = twoPairs(base, index[2], index[3]);
    first = reinterpret_cast<Simd<4>::Float>(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0)));
    second = reinterpret_cast<Simd<4>::Float>(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1)));
}
#endif

#ifdef VELMORAN_HAVE_AVX2
VELMORAN_TARGET_AVX2 inline void gatherPairs(const float* base, const uint32_t* index, Simd<8>::Float& first,
                                             Simd<8>::Float& second)
{
    const __m128 p01 = twoPairs(base, index[0], index[1]);
    const __m128 p23 = twoPairs(base, index[2], index[3]);
    const __m128 p45 = twoPairs(base, index[4], index[5]);
    const __m128 p67 = twoPairs(base, index[6], index[7]);
    const __m256 low = _mm256_insertf128_ps(_mm256_castps128_ps256(p01), p45, 1);
    const __m256 high = _mm256_insertf128_ps(_mm256_castps128_ps256(p23), p67, 1);
    first = reinterpret_cast<Simd<8>::Float>(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
    second = reinterpret_cast<Simd<8>::Float>(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
}
#endif

// The lanes of a float vector as two double vectors of half its width (two registers of doubles
// for one of floats), and back.
template <typename F>
using HalfDouble = typename Simd<width<F> / 2>::Double;

template <typename F>
VELMORAN_INLINE void toDoubles(F x, HalfDouble<F>& low, HalfDouble<F>& high)
{
    typedef float Half __attribute__((vector_size(sizeof(F) / 2)));
    Half half[2];
    std::memcpy(half, &x, sizeof x);
    low = __builtin_convertvector(half[0], HalfDouble<F>);
    high = __builtin_convertvector(half[1], HalfDouble<F>);
}

template <typename F>
VELMORAN_INLINE F toFloats(HalfDouble<F> low, HalfDouble<F> high)
{
    typedef float Half __attribute__((vector_size(sizeof(F) / 2)));
    const Half half[2] = { __builtin_convertvector(low, Half), __builtin_convertvector(high, Half) };
    F x;
    std::memcpy(&x, half, sizeof x);
    return x;
}

// sin(d), any d of moderate size (the reduction keeps full accuracy for |d| below about 1e8).
template <typename D>
VELMORAN_INLINE D sinDouble(D d)
{
    using L = decltype(reinterpret_cast<typename Simd<width<D>>::Long>(d));
    // d = k pi + r with |r| <= pi / 2; pi in three parts, the first two exact in products with k.
    const D magic = D{} + 6755399441055744.0;  // 1.5 x 2^52: adding it rounds to a whole number
    const D shifted = d * 0.31830988618379067154 + magic;
    const D k = shifted - magic;
    D r = d - k * 3.14159250259399414062;
    r = r - k * 1.50995788317231927067e-7;
    r = r - k * 1.07806057163162381058e-14;
    const D r2 = r * r;
    D s = D{} - 1.0 / 121645100408832000.0;
    s = s * r2 + 1.0 / 355687428096000.0;
    s = s * r2 - 1.0 / 1307674368000.0;
    s = s * r2 + 1.0 / 6227020800.0;
    s = s * r2 - 1.0 / 39916800.0;
    s = s * r2 + 1.0 / 362880.0;
    s = s * r2 - 1.0 / 5040.0;
    s = s * r2 + 1.0 / 120.0;
    s = s * r2 - 1.0 / 6.0;
    s = r + r * (r2 * s);
    // sin(k pi + r) = (-1)^k sin r: the parity of k is the lowest bit of the shifted sum.
    const L sign = (reinterpret_cast<L>(shifted) & 1u) << 63;
    return reinterpret_cast<D>(reinterpret_cast<L>(s) ^ sign);
}

// b^e for 0 <= b <= 1 and e > 0 (0 for b = 0 and wherever the result lies below 2^-1022).
template <typename D>
VELMORAN_INLINE D powDouble(D b, double e)
{
    using L = decltype(reinterpret_cast<typename Simd<width<D>>::Long>(b));
    // b = m 2^E with m in [sqrt(1/2), sqrt(2)); E from the exponent bits, exactly.
    const L bits = reinterpret_cast<L>(b);
    const D m0 = reinterpret_cast<D>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
    const D e0 = reinterpret_cast<D>((bits >> 52) | 0x4330000000000000ull) - 4503599627371519.0;  // 2^52 + 1023
    const auto high = m0 > 1.4142135623730951;
    const D m = high ? m0 * 0.5 : m0;
    const D exponent = high ? e0 + 1.0 : e0;
    // ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172.
    const D s = (m - 1.0) / (m + 1.0);
    const D s2 = s * s;
    D t = D{} + 1.0 / 19.0;
    t = t * s2 + 1.0 / 17.0;
    t = t * s2 + 1.0 / 15.0;
    t = t * s2 + 1.0 / 13.0;
    t = t * s2 + 1.0 / 11.0;
    t = t * s2 + 1.0 / 9.0;
    t = t * s2 + 1.0 / 7.0;
    t = t * s2 + 1.0 / 5.0;
    t = t * s2 + 1.0 / 3.0;
    t = t * s2 + 1.0;
    const D log2b = exponent + (2.0 * s * t) * 1.4426950408889634074;
    // 2^y = 2^n 2^f with n whole and |f| <= 1/2.
    D y = log2b * e;
    y = y > -1100.0 ? y : D{} - 1100.0;
    const D magic = D{} + 6755399441055744.0;
    const D shifted = y + magic;
    const D n = shifted - magic;
    const D f = (y - n) * 0.69314718055994530942;
    D p = D{} + 1.0 / 479001600.0;
    p = p * f + 1.0 / 39916800.0;
    p = p * f + 1.0 / 3628800.0;
    p = p * f + 1.0 / 362880.0;
    p = p * f + 1.0 / 40320.0;
    p = p * f + 1.0 / 5040.0;
    p = p * f + 1.0 / 720.0;
    p = p * f + 1.0 / 120.0;
    p = p * f + 1.0 / 24.0;
    p = p * f + 1.0 / 6.0;
    p = p * f + 0.5;
    p = p * f + 1.0;
    p = p * f + 1.0;
    const L whole = reinterpret_cast<L>(shifted) - 0x4338000000000000ull;  // n + 1023 below is the exponent
    const D scale = reinterpret_cast<D>((whole + 1023u) << 52);
    return (n >= -1022.0) & (b > 0.0) ? p * scale : D{};
}

// std::sin of every lane, computed in double precision and rounded once: within a unit in the
// last place of the float result (it equals the correctly rounded sine in nearly every case).
template <typename F>
VELMORAN_INLINE F sinOf(F x)
{
    HalfDouble<F> low, high;
    toDoubles(x, low, high);
    return toFloats<F>(sinDouble(low), sinDouble(high));
}

// std::pow(base, e) of every lane for bases 0 to 1 and a positive exponent, computed in double
// precision and rounded once, like sinOf.
template <typename F>
VELMORAN_INLINE F powOf(F base, float e)
{
    HalfDouble<F> low, high;
    toDoubles(base, low, high);
    return toFloats<F>(powDouble(low, e), powDouble(high, e));
}
}
