#pragma once

#include "Wavetable.h"

// Renders the twelve built-in tables in their fixed order.
WavetableBank buildWavetableBank();
