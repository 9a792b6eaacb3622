#pragma once

// Samples from one modulation update of a voice to the next: a power of two, so that a voice's
// place within its tick is its sample count masked.
constexpr int modulationTick = 16;
static_assert((modulationTick & (modulationTick - 1)) == 0, "the tick is a power of two");
