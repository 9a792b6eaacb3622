#include "SynthEngine.h"

// Placeholder until the wavetable oscillator lands.
void Voice::renderOscillator(const OscSettings&, const WavetableBank&, float, float, float, float, float*, bool,
                             float&, float&)
{
}
