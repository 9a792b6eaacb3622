#pragma once

#include <cstdint>

// One xorshift32 step; the new state is written back.
inline uint32_t xorshift32(uint32_t& state)
{
    uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
}

// Unit value in [0, 1) from one generator output.
inline float unitValue(uint32_t x)
{
    return static_cast<float>(x & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

// unitValue of every lane of a vector I of generator outputs, as a vector F.
template <typename F, typename I>
inline F unitValues(I x)
{
    return __builtin_convertvector(x & 0xFFFFFF, F) * (1.0f / 16777216.0f);
}

// Advances the state and returns its unit value.
inline float nextUnit(uint32_t& state)
{
    return unitValue(xorshift32(state));
}

// Integer mix shared by the rhythm lanes, the harmonic recipes and the editor's views.
inline uint32_t mixHash(uint32_t x)
{
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return x;
}
