#include "SynthEngine.h"

// Placeholder until the filter lands.
float Voice::processFilter(const Patch&, float x, int)
{
    return x;
}
