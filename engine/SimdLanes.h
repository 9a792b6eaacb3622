#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "VectorWidth.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <immintrin.h>
#define VELMORAN_SIMD_X86 1
#endif

// The engine's one vector type: Simd<N>::Float holds N single-precision lanes, with an integer
// companion (Int) of the same lane count. A rule written once over these types (GCC and Clang
// vector extensions: arithmetic, comparisons that give all-bits masks, `mask ? a : b` selection)
// compiles to SSE2 code for N = 4 and, inside a function built for AVX2 (VELMORAN_TARGET_AVX2),
// to AVX2 code for N = 8. Every lane operation is the IEEE operation it names, so the widths give
// the same bits. The helpers below are written once for any width; a few have shorter forms for
// four and eight lanes.

#if defined(__GNUC__)
#define VELMORAN_INLINE inline __attribute__((always_inline))
#define VELMORAN_NOINLINE __attribute__((noinline))
#else
#define VELMORAN_INLINE inline
#define VELMORAN_NOINLINE
#endif

// The eight-lane primitives below are built for AVX2; a function that uses eight lanes is built
// for AVX2 with everything it calls inlined into it (VELMORAN_TARGET_AVX2). Flatten inlines only
// when optimising: a function or lambda that takes or returns a vector by value is VELMORAN_INLINE,
// since a 32-byte vector passes differently in code built with and without AVX.
// The sixteen-lane primitives likewise for AVX-512 (VELMORAN_TARGET_AVX512).
#if defined(VELMORAN_SIMD_X86) && defined(__GNUC__)
#define VELMORAN_TARGET_AVX2 __attribute__((target("avx2"), flatten))
#define VELMORAN_HAVE_AVX2 1
#define VELMORAN_TARGET_AVX512 __attribute__((target("avx512f,avx512vl,avx512dq,avx512bw"), flatten))
#define VELMORAN_HAVE_AVX512 1
#else
#define VELMORAN_TARGET_AVX2
#define VELMORAN_TARGET_AVX512
#endif

// The one place a kernel's build is chosen: wide() for the wide widths where AVX2 code is built,
// narrow() otherwise. Both return the same type; the wide kernels compile on every target (built
// plainly where there is no AVX2) and run only where the processor has it.
template <typename Narrow, typename Wide>
decltype(auto) byVectorWidth(VectorWidth width, Narrow&& narrow, Wide&& wide)
{
#ifdef VELMORAN_HAVE_AVX2
    if (width != VectorWidth::narrow)
        return wide();
#else
    (void)width;
    (void)wide;
#endif
    return narrow();
}

// The same with a third build, extraWide(), for the sixteen-lane width where AVX-512 code is built.
template <typename Narrow, typename Wide, typename ExtraWide>
decltype(auto) byVectorWidth(VectorWidth width, Narrow&& narrow, Wide&& wide, ExtraWide&& extraWide)
{
#ifdef VELMORAN_HAVE_AVX512
    if (width == VectorWidth::extraWide)
        return extraWide();
#else
    (void)extraWide;
#endif
    return byVectorWidth(width, narrow, wide);
}

template <int N>
struct Simd
{
    typedef float Float __attribute__((vector_size(4 * N)));
    typedef int32_t Int __attribute__((vector_size(4 * N)));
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

// std::floor of every lane for |x| < 2^31.
template <typename F>
VELMORAN_INLINE F floorSmall(F x)
{
    const F t = truncSmall(x);
    return t > x ? t - 1.0f : t;
}

// std::floor of every lane (NaN stays NaN; from 2^23 on every float is whole).
template <typename F>
VELMORAN_INLINE F floorOf(F x)
{
    return absOf(x) < 8388608.0f ? floorSmall(x) : x;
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

// Lanes First, First + Step, First + 2 Step, ... of a followed by b, picked with the shuffle
// builtin that GCC and Clang share (its lane indices are constants).
template <int First, int Step, typename V, int... K>
VELMORAN_INLINE V stridedLanes(V a, V b, std::integer_sequence<int, K...>)
{
    return __builtin_shufflevector(a, b, (First + Step * K)...);
}

// The lanes of a and b at even positions, then those at odd ones: a followed by b unshuffled.
template <typename V>
VELMORAN_INLINE V evensOf(V a, V b)
{
    return stridedLanes<0, 2>(a, b, std::make_integer_sequence<int, width<V>>{});
}

template <typename V>
VELMORAN_INLINE V oddsOf(V a, V b)
{
    return stridedLanes<1, 2>(a, b, std::make_integer_sequence<int, width<V>>{});
}

// Count vectors holding (item, part) pairs item after item, Count parts each, rearranged into one
// vector per part: the lanes, taken as one sequence, unshuffled log2(Count) times.
template <typename F, int Count>
VELMORAN_INLINE void unshuffle(F (&rows)[Count])
{
    for (int stage = 1; stage < Count; stage *= 2)
    {
        F next[Count];
        for (int j = 0; j < Count / 2; ++j)
        {
            next[j] = evensOf(rows[2 * j], rows[2 * j + 1]);
            next[j + Count / 2] = oddsOf(rows[2 * j], rows[2 * j + 1]);
        }
        std::copy(next, next + Count, rows);
    }
}

// Transposes a square of vectors: lane k of row j becomes lane j of row k. Four and eight lanes
// have shorter forms.
template <typename F>
VELMORAN_INLINE void transpose(F (&rows)[width<F>])
{
    unshuffle(rows);
}

#ifdef VELMORAN_SIMD_X86
VELMORAN_INLINE void transpose(Simd<4>::Float (&rows)[4])
{
    __m128 r0 = reinterpret_cast<__m128>(rows[0]), r1 = reinterpret_cast<__m128>(rows[1]);
    __m128 r2 = reinterpret_cast<__m128>(rows[2]), r3 = reinterpret_cast<__m128>(rows[3]);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    rows[0] = reinterpret_cast<Simd<4>::Float>(r0);
    rows[1] = reinterpret_cast<Simd<4>::Float>(r1);
    rows[2] = reinterpret_cast<Simd<4>::Float>(r2);
    rows[3] = reinterpret_cast<Simd<4>::Float>(r3);
}
#endif

#ifdef VELMORAN_HAVE_AVX2
VELMORAN_TARGET_AVX2 inline void transpose(Simd<8>::Float (&rows)[8])
{
    __m256 t[8], u[8];
    for (int j = 0; j < 8; j += 2)
    {
        t[j] = _mm256_unpacklo_ps(reinterpret_cast<__m256>(rows[j]), reinterpret_cast<__m256>(rows[j + 1]));
        t[j + 1] = _mm256_unpackhi_ps(reinterpret_cast<__m256>(rows[j]), reinterpret_cast<__m256>(rows[j + 1]));
    }
    for (int j = 0; j < 8; j += 4)
    {
        u[j] = _mm256_shuffle_ps(t[j], t[j + 2], 0x44);
        u[j + 1] = _mm256_shuffle_ps(t[j], t[j + 2], 0xEE);
        u[j + 2] = _mm256_shuffle_ps(t[j + 1], t[j + 3], 0x44);
        u[j + 3] = _mm256_shuffle_ps(t[j + 1], t[j + 3], 0xEE);
    }
    for (int j = 0; j < 4; ++j)
    {
        rows[j] = reinterpret_cast<Simd<8>::Float>(_mm256_permute2f128_ps(u[j], u[j + 4], 0x20));
        rows[j + 4] = reinterpret_cast<Simd<8>::Float>(_mm256_permute2f128_ps(u[j], u[j + 4], 0x31));
    }
}
#endif

// Every lane of p wrapped once: p - wrapAt where p >= wrapAt, else p, for wrapAt 1 or infinite.
template <typename F>
VELMORAN_INLINE void wrapOnce(F& p, const F& wrapAt)
{
    p = p >= wrapAt ? p - wrapAt : p;
}

#ifdef VELMORAN_HAVE_AVX2
// The sign of the difference chooses, one step sooner than a comparison: p - wrapAt is negative
// exactly where p < wrapAt (and NaN where both are infinite, with its sign set). By reference, as
// for anyOf below.
VELMORAN_TARGET_AVX2 inline void wrapOnce(Simd<8>::Float& p, const Simd<8>::Float& wrapAt)
{
    const __m256 q = _mm256_sub_ps(reinterpret_cast<__m256>(p), reinterpret_cast<__m256>(wrapAt));
    p = reinterpret_cast<Simd<8>::Float>(_mm256_blendv_ps(q, reinterpret_cast<__m256>(p), q));
}
#endif

// True when any lane of a comparison mask is set.
VELMORAN_INLINE bool anyOf(Simd<4>::Int mask)
{
#ifdef VELMORAN_SIMD_X86
    return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

// Bit k set when lane k of a comparison mask is set.
VELMORAN_INLINE uint32_t laneBits(Simd<4>::Int mask)
{
#ifdef VELMORAN_SIMD_X86
    return static_cast<uint32_t>(_mm_movemask_ps(reinterpret_cast<__m128>(mask)));
#else
    return (mask[0] & 1u) | (mask[1] & 2u) | (mask[2] & 4u) | (mask[3] & 8u);
#endif
}

#ifdef VELMORAN_HAVE_AVX2
// By reference: callers are inlined into AVX2 functions but are themselves built without AVX, and
// Clang refuses a 32-byte vector passed by value between the two.
VELMORAN_TARGET_AVX2 inline bool anyOf(const Simd<8>::Int& mask)
{
    return _mm256_movemask_ps(reinterpret_cast<__m256>(mask)) != 0;
}
#endif

// The same for a mask of any width, in code of no processor's own: its halves folded together down
// to four lanes. Named with its width (anyOf<I>) where the width's own form must not be taken.
template <typename I>
VELMORAN_INLINE bool anyOf(I mask)
{
    static_assert(width<I> == 4 || width<I> == 8 || width<I> == 16, "masks of 4, 8 or 16 lanes");
    if constexpr (width<I> == 16)
        return anyOf<Simd<8>::Int>(__builtin_shufflevector(mask, mask, 0, 1, 2, 3, 4, 5, 6, 7)
                                   | __builtin_shufflevector(mask, mask, 8, 9, 10, 11, 12, 13, 14, 15));
    else if constexpr (width<I> == 8)
        return anyOf(Simd<4>::Int(__builtin_shufflevector(mask, mask, 0, 1, 2, 3)
                                  | __builtin_shufflevector(mask, mask, 4, 5, 6, 7)));
    else
        return anyOf(Simd<4>::Int(mask));
}

// Lane k of q0, q1, q2 and q3: base[index[k]] to base[index[k] + 3], one load per lane.
template <typename F>
VELMORAN_INLINE void gatherQuads(const float* base, const uint32_t* index, F& q0, F& q1, F& q2, F& q3)
{
    for (int k = 0; k < width<F>; ++k)
    {
        q0[k] = base[index[k]];
        q1[k] = base[index[k] + 1];
        q2[k] = base[index[k] + 2];
        q3[k] = base[index[k] + 3];
    }
}

#ifdef VELMORAN_SIMD_X86
VELMORAN_INLINE void gatherQuads(const float* base, const uint32_t* index, Simd<4>::Float& q0, Simd<4>::Float& q1,
                                 Simd<4>::Float& q2, Simd<4>::Float& q3)
{
    __m128 r0 = _mm_loadu_ps(base + index[0]);
    __m128 r1 = _mm_loadu_ps(base + index[1]);
    __m128 r2 = _mm_loadu_ps(base + index[2]);
    __m128 r3 = _mm_loadu_ps(base + index[3]);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    q0 = reinterpret_cast<Simd<4>::Float>(r0);
    q1 = reinterpret_cast<Simd<4>::Float>(r1);
    q2 = reinterpret_cast<Simd<4>::Float>(r2);
    q3 = reinterpret_cast<Simd<4>::Float>(r3);
}
#endif

#ifdef VELMORAN_HAVE_AVX2
// The four floats at base + i in the low half, at base + k in the high half.
VELMORAN_TARGET_AVX2 inline __m256 twoQuads(const float* base, uint32_t i, uint32_t k)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(base + i)), _mm_loadu_ps(base + k), 1);
}

// Lanes k and k + 4 share a register: two 4 x 4 transposes side by side.
VELMORAN_TARGET_AVX2 inline void gatherQuads(const float* base, const uint32_t* index, Simd<8>::Float& q0,
                                             Simd<8>::Float& q1, Simd<8>::Float& q2, Simd<8>::Float& q3)
{
    const __m256 r0 = twoQuads(base, index[0], index[4]), r1 = twoQuads(base, index[1], index[5]);
    const __m256 r2 = twoQuads(base, index[2], index[6]), r3 = twoQuads(base, index[3], index[7]);
    const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpackhi_ps(r0, r1);
    const __m256 t2 = _mm256_unpacklo_ps(r2, r3), t3 = _mm256_unpackhi_ps(r2, r3);
    q0 = reinterpret_cast<Simd<8>::Float>(_mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0)));
    q1 = reinterpret_cast<Simd<8>::Float>(_mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2)));
    q2 = reinterpret_cast<Simd<8>::Float>(_mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0)));
    q3 = reinterpret_cast<Simd<8>::Float>(_mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2)));
}
#endif

#ifdef VELMORAN_HAVE_AVX512
// The four floats at base + index[k], base + index[k + 4], base + index[k + 8] and base + index[k + 12].
VELMORAN_TARGET_AVX512 inline __m512 fourQuads(const float* base, const uint32_t* index, int k)
{
    __m512 r = _mm512_castps128_ps512(_mm_loadu_ps(base + index[k]));
    r = _mm512_insertf32x4(r, _mm_loadu_ps(base + index[k + 4]), 1);
    r = _mm512_insertf32x4(r, _mm_loadu_ps(base + index[k + 8]), 2);
    return _mm512_insertf32x4(r, _mm_loadu_ps(base + index[k + 12]), 3);
}

// Lanes k, k + 4, k + 8 and k + 12 share a register: four 4 x 4 transposes side by side.
VELMORAN_TARGET_AVX512 inline void gatherQuads(const float* base, const uint32_t* index, Simd<16>::Float& q0,
                                               Simd<16>::Float& q1, Simd<16>::Float& q2, Simd<16>::Float& q3)
{
    const __m512 r0 = fourQuads(base, index, 0), r1 = fourQuads(base, index, 1);
    const __m512 r2 = fourQuads(base, index, 2), r3 = fourQuads(base, index, 3);
    // Within each 128-bit block: the unpacks, then the shuffles that pair their halves.
    using F = Simd<16>::Float;
    const F t0 = __builtin_shufflevector(F(r0), F(r1), 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
    const F t1 = __builtin_shufflevector(F(r0), F(r1), 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
    const F t2 = __builtin_shufflevector(F(r2), F(r3), 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
    const F t3 = __builtin_shufflevector(F(r2), F(r3), 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
    q0 = __builtin_shufflevector(t0, t2, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
    q1 = __builtin_shufflevector(t0, t2, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
    q2 = __builtin_shufflevector(t1, t3, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
    q3 = __builtin_shufflevector(t1, t3, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
}
#endif

// sin(x) for |x| below about 10^4, within a few units in the last place: x = k pi + r with
// |r| <= pi / 2 (pi in three parts, the first two exact in products with k), then a Taylor series.
template <typename F>
VELMORAN_INLINE F sinOf(F x)
{
    using I = IntOf<F>;
    const F magic = F{} + 12582912.0f;  // 1.5 x 2^23: adding it rounds to a whole number
    const F shifted = x * 0.318309886f + magic;
    const F k = shifted - magic;
    F r = x - k * 3.140625f;
    r = r - k * 9.67502593994140625e-4f;
    r = r - k * 1.509957990978376432e-7f;
    const F r2 = r * r;
    const F r4 = r2 * r2;
    const F s = ((-1.0f / 6.0f + 1.0f / 120.0f * r2) + (-1.0f / 5040.0f + 1.0f / 362880.0f * r2) * r4)
              + (-1.0f / 39916800.0f + 1.0f / 6227020800.0f * r2) * (r4 * r4);
    const F sine = r + r * (r2 * s);
    // sin(k pi + r) = (-1)^k sin r: the parity of k is the lowest bit of the shifted sum.
    const I sign = reinterpret_cast<I>(shifted) << 31;
    return reinterpret_cast<F>(reinterpret_cast<I>(sine) ^ sign);
}

// log2 x for normal x > 0, within a few units in the last place; 0 and numbers below the normal
// range give -127 or less. x = m 2^E with m in [sqrt(1/2), sqrt(2)); log2 m = s R(s^2) with
// s = (m - 1) / (m + 1), |s| < 0.172, and R a near-minimax cubic.
template <typename F>
VELMORAN_INLINE F log2Of(F x)
{
    using I = IntOf<F>;
    const I bits = reinterpret_cast<I>(x);
    const I exponent = (bits - 0x3F3504F3) >> 23;
    const F m = reinterpret_cast<F>(bits - (exponent << 23));
    const F s = (m - 1.0f) / (m + 1.0f);
    const F s2 = s * s;
    const F s4 = s2 * s2;
    const F r = (2.88539008f + 0.961798839f * s2) + (0.576715186f + 0.431717697f * s2) * s4;
    return __builtin_convertvector(exponent, F) + s * r;
}

// 2^y for y from -126 to 0, within a few units in the last place; below -126 (and NaN) it gives 0,
// the true value being below the normal range. 2^y = 2^n 2^f with n whole and |f| <= 1/2;
// 2^f = 1 + f Q(f), Q a near-minimax quintic.
template <typename F>
VELMORAN_INLINE F exp2Of(F y)
{
    using I = IntOf<F>;
    const F magic = F{} + 12582912.0f;  // 1.5 x 2^23: adding it rounds to a whole number
    const F shifted = (y > -126.0f ? y : F{} - 126.0f) + magic;
    const F f = y - (shifted - magic);
    const F f2 = f * f;
    const F q = ((0.693147188f + 0.240226508f * f) + (0.0555035711f + 0.00961808256f * f) * f2)
              + (0.00133908634f + 0.000154531629f * f) * (f2 * f2);
    const F scale = reinterpret_cast<F>((reinterpret_cast<I>(shifted) - (0x4B400000 - 127)) << 23);
    return y >= -126.0f ? (1.0f + f * q) * scale : F{};
}

// base^e for bases 0 to 1 and an exponent of at least 1, within a few units in the last place:
// 2^(e log2 base); results below the normal range give 0.
template <typename F>
VELMORAN_INLINE F powOf(F base, float e)
{
    return exp2Of(e * log2Of(base));
}
}
