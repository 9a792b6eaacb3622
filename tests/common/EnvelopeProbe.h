#pragma once

#include "Envelope.h"

// An envelope's level and state, for tests that seed or read them.
struct EnvelopeProbe
{
    static void seed(Envelope& e, int state, float value)
    {
        e.stage = static_cast<EnvelopeState>(state);
        e.level = value;
    }
    static void seedState(Envelope& e, int state) { e.stage = static_cast<EnvelopeState>(state); }
    static void seedValue(Envelope& e, float value) { e.level = value; }
    static const float& level(const Envelope& e) { return e.level; }
};
