/*
 * Gives tests direct access to an Lfo's running state. The templated accessors return references,
 * so a test can seed a field in place or read it, and values copies all nine floats with their
 * names for comparisons and messages.
 */
#pragma once

#include "Lfo.h"

#include <array>

// An LFO's running values, for tests that read or seed them.
struct LfoProbe
{
    // Templated on the LFO's type, so a const Lfo yields a const reference that cannot be seeded.
    template <typename L>
    static auto& phase(L& lfo) { return lfo.phase; }
    template <typename L>
    static auto& held(L& lfo) { return lfo.held; }
    template <typename L>
    static auto& previous(L& lfo) { return lfo.previous; }
    template <typename L>
    static auto& smoothed(L& lfo) { return lfo.smoothedValue; }
    template <typename L>
    static auto& bounceHeight(L& lfo) { return lfo.bounceHeight; }
    template <typename L>
    static auto& chaosX(L& lfo) { return lfo.chaosX; }
    template <typename L>
    static auto& chaosY(L& lfo) { return lfo.chaosY; }
    template <typename L>
    static auto& chaosZ(L& lfo) { return lfo.chaosZ; }

    // Every float of the running state, named.
    struct Value
    {
        const char* name;
        float value;
    };
    static std::array<Value, 9> values(const Lfo& lfo)
    {
        // bounceVelocity can be reached only here, not through an accessor.
        return { { { "phase", lfo.phase }, { "held", lfo.held }, { "previous", lfo.previous },
                   { "smoothed", lfo.smoothedValue }, { "bounceHeight", lfo.bounceHeight },
                   { "bounceVelocity", lfo.bounceVelocity }, { "chaosX", lfo.chaosX }, { "chaosY", lfo.chaosY },
                   { "chaosZ", lfo.chaosZ } } };
    }
};
