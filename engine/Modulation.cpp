#include "SynthEngine.h"

// Placeholder until the modulation matrix lands: every destination keeps its base value.
void Voice::updateModulation(const Patch& patch, float, double, float)
{
    destValue[0] = patch.oscA.pos;
    destValue[1] = patch.oscA.warpAmt;
    destValue[2] = 0.0f;
    destValue[3] = patch.oscA.level;
    destValue[4] = patch.oscB.pos;
    destValue[5] = patch.oscB.warpAmt;
    destValue[6] = 0.0f;
    destValue[7] = patch.oscB.level;
    destValue[8] = patch.sub;
    destValue[9] = patch.noise;
    destValue[10] = patch.cutoff;
    destValue[11] = patch.res;
    destValue[12] = patch.drive;
    destValue[13] = 1.0f;
    destValue[14] = 0.0f;
}

float Voice::lfoValue(const LfoSettings&, int, float, double)
{
    return 0.0f;
}
