#pragma once

#include "Patch.h"

// Eight held voices, both oscillators with eight "Sync" copies, the first filter type, every
// effect on and sixteen routes from the LFOs and the rhythm lanes.
inline Patch worstPatch()
{
    Patch p;
    for (OscSettings* osc : { &p.oscA, &p.oscB })
    {
        osc->on = true;
        osc->level = 0.7f;
        osc->uni = 8;
        osc->warp = WarpMode::sync;
        osc->warpAmt = 0.5f;
        osc->pos = 0.4f;
        osc->detune = 0.4f;
    }
    p.oscB.table = BankTable::metall;
    p.filterType = FilterType::ladder;
    p.filterOn = true;
    p.sub = 0.3f;
    p.noise = 0.05f;
    p.dist = 0.4f;
    p.chorus = 0.5f;
    p.delayMix = 0.3f;
    p.revMix = 0.3f;
    p.lfo[1].shape = LfoShape::triangle;
    p.lfo[2].shape = LfoShape::sampleHold;
    p.lfo[3].shape = LfoShape::chaos;
    p.lfo[3].sync = false;
    p.lfo[3].rate = 1.0f;
    using namespace modDest;
    const ModSource sources[] = { modSource::lfo1,  modSource::lfo2,  modSource::lfo3, modSource::lfo4,
                                  modSource::lane1, modSource::lane2, modSource::lane3 };
    const ModDest destinations[] = { aPosition, aWarp, aPitch, aLevel, bPosition, bWarp, bPitch, bLevel,
                                     cutoff, resonance, drive, volume, pan, fine, aPosition, bPosition };
    for (int r = 0; r < 16; ++r)
        p.addRoute(sources[r % 7], destinations[r], 0.1f);
    return p;
}

// The worst case with both oscillators on another warp mode.
inline Patch worstPatchWithWarp(WarpMode warp)
{
    Patch p = worstPatch();
    p.oscA.warp = warp;
    p.oscB.warp = warp;
    return p;
}

// One voice's worth of sound: the default sound with oscillator A alone, one copy, no effects;
// the default filter on or off.
inline Patch lightPatch(bool filterOn)
{
    Patch p;
    p.oscB.on = false;
    p.oscA.uni = 1;
    p.filterOn = filterOn;
    return p;
}
