#pragma once

#include <cstdint>
#include <cstring>

// A float's bit pattern: keys compared bitwise, so a cached value is reused only for the very input
// it came from.
inline uint32_t bitsOf(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
