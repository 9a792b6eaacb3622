#include "SynthEngine.h"

// Placeholder until the effect chain lands.
void SynthEngine::processEffects(const Patch&, float, float&, float&)
{
}
