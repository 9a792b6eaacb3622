#include "PatchGenerator.h"

#include "Random.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

// The order of the draws is what keeps a seed's sound the same, so two draws are never
// arguments of one call: argument evaluation has no fixed order.

namespace
{

// Modulation sources and destinations in the engine's numbering.
namespace src
{
constexpr int lfo1 = 0, lfo2 = 1, lfo3 = 2, lfo4 = 3;
constexpr int env2 = 5, velocity = 7, modWheel = 9;
constexpr int macro1 = 10, macro2 = 11, macro3 = 12, macro4 = 13;
constexpr int random = 14;
constexpr int lane1 = 15, lane2 = 16, lane3 = 17;
}

namespace dst
{
constexpr int aPos = 0, aWarp = 1, aPitch = 2, bPos = 4, bPitch = 6;
constexpr int noise = 9, cutoff = 10, res = 11, drive = 12, volume = 13, pan = 14;
}

constexpr int shapeSine = 0, shapeSoft = 5, shapeBounce = 6, shapeChaos = 7, shapeEuclid = 8;
constexpr int shapeSampleHold = 4;

// The seeded stream and its draw rules; each rule takes exactly one draw.
class Draws
{
public:
    explicit Draws(uint32_t mixedState) : state(mixedState)
    {
        for (int i = 0; i < 4; ++i)
            xorshift32(state);
    }

    float unit() { return nextUnit(state); }

    float range(float lo, float hi)
    {
        const float span = hi - lo;
        const float offset = unit() * span;
        return lo + offset;
    }

    // Index 0..n-1; a whole-number product k >= 1 gives k - 1.
    int index(float n)
    {
        const float scaled = unit() * n;
        const float lowered = scaled - 0.000001f;
        return static_cast<int>(lowered);
    }

    template <typename T>
    T pick(std::initializer_list<T> entries)
    {
        return entries.begin()[index(static_cast<float>(entries.size()))];
    }

    bool chance(float p) { return unit() < p; }

    // Amount first, then destination.
    void routeToPick(Patch& p, int source, float lo, float hi, std::initializer_list<int> destinations)
    {
        const float amount = range(lo, hi);
        const int destination = pick(destinations);
        p.addRoute(source, destination, amount);
    }

    void route(Patch& p, int source, int destination, float lo, float hi)
    {
        const float amount = range(lo, hi);
        p.addRoute(source, destination, amount);
    }

private:
    uint32_t state;
};

uint32_t mixSeed(int category, int seed)
{
    return 12345u + static_cast<uint32_t>(category) * 906844735u
         - static_cast<uint32_t>(seed) * 776508287u;
}

void setSynced(LfoSettings& lfo, int shape, float beats)
{
    lfo.sync = true;
    lfo.shape = shape;
    lfo.beats = beats;
    lfo.rate = 1.0f / beats;
}

void setFree(LfoSettings& lfo, int shape, float beats, float rate)
{
    lfo.sync = false;
    lfo.shape = shape;
    lfo.beats = beats;
    lfo.rate = rate;
}

// Synced LFO whose beats and then shape are both drawn.
void drawSynced(Draws& d, LfoSettings& lfo, std::initializer_list<float> beatChoices,
                std::initializer_list<int> shapeChoices)
{
    const float beats = d.pick(beatChoices);
    const int shape = d.pick(shapeChoices);
    setSynced(lfo, shape, beats);
}

void clearRetrig(Patch& p)
{
    for (auto& lfo : p.lfo)
        lfo.retrig = false;
}

void head(Draws& d, Patch& p)
{
    p.lfo[0].euHits = 2 + d.index(6.0f);
    p.lfo[0].euSteps = d.pick({ 8, 12, 16, 16, 5, 7, 13 });
    p.lfo[3].euHits = 2 + d.index(4.0f);
    p.lfo[3].euSteps = d.pick({ 8, 16, 9, 11 });
}

void recipeBas(Draws& d, Patch& p)
{
    p.mono = true;
    p.env[0].attack = 0.003f;
    p.env[1].attack = 0.003f;
    p.env[1].sustain = 0.0f;
    p.env[1].release = 0.1f;
    setSynced(p.lfo[0], shapeEuclid, 1.0f);

    p.glide = d.chance(0.4f) ? d.range(0.02f, 0.08f) : 0.0f;
    p.oscA.table = d.pick({ 0, 0, 2, 4, 7, 11, 5, 6 });
    p.oscA.pos = d.range(0.0f, 0.5f);
    p.oscA.uni = d.pick({ 1, 1, 2, 3 });
    p.oscA.detune = d.range(0.05f, 0.25f);
    p.oscA.warp = d.pick({ 0, 0, 1, 5, 4, 2 });
    p.oscA.warpAmt = d.range(0.0f, 0.5f);
    p.oscB.on = d.chance(0.6f);
    p.oscB.table = d.pick({ 0, 2, 7, 4 });
    p.oscB.level = d.range(0.2f, 0.6f);
    p.oscB.oct = d.pick({ -1, 0, 0, 1 });
    p.oscB.semi = static_cast<float>(d.pick({ 0, 0, 7, 12 }));
    p.oscB.fine = d.range(-12.0f, 12.0f);
    p.sub = d.range(0.25f, 0.7f);
    p.filterType = d.pick({ 0, 0, 1, 2 });
    p.cutoff = d.range(140.0f, 600.0f);
    p.res = d.range(0.05f, 0.5f);
    p.drive = d.range(0.1f, 0.6f);
    p.fenvAmt = d.range(0.15f, 0.55f);
    p.env[0].decay = d.range(0.12f, 0.4f);
    p.env[0].sustain = d.range(0.0f, 0.6f);
    p.env[0].release = d.range(0.03f, 0.12f);
    p.env[1].decay = d.range(0.05f, 0.25f);
    drawSynced(d, p.lfo[1], { 2.0f, 4.0f, 8.0f, 16.0f }, { 0, 1, 5 });
    setSynced(p.lfo[2], shapeBounce, d.pick({ 1.0f, 2.0f }));
    if (d.chance(0.5f))
        d.route(p, src::lfo1, dst::cutoff, 0.08f, 0.25f);
    d.routeToPick(p, src::lfo2, 0.05f, 0.3f, { dst::cutoff, dst::aPos, dst::aWarp });
    if (d.chance(0.4f))
        d.route(p, src::lfo3, dst::aPos, 0.1f, 0.3f);
    d.route(p, src::velocity, dst::cutoff, 0.05f, 0.2f);
    p.warmth = d.range(0.45f, 0.75f);
}

void recipeLead(Draws& d, Patch& p)
{
    p.mono = true;
    p.level = 0.5f;

    p.glide = d.range(0.02f, 0.08f);
    p.oscA.table = d.pick({ 0, 1, 2, 6, 7, 3, 5, 10 });
    p.oscA.pos = d.range(0.1f, 0.7f);
    p.oscA.uni = d.pick({ 1, 3, 5, 7 });
    p.oscA.detune = d.range(0.08f, 0.3f);
    p.oscA.warp = d.pick({ 0, 1, 2, 3, 4 });
    p.oscA.warpAmt = d.range(0.0f, 0.4f);
    p.oscB.on = d.chance(0.7f);
    p.oscB.table = d.pick({ 0, 1, 2, 9 });
    p.oscB.level = d.range(0.3f, 0.7f);
    p.oscB.semi = static_cast<float>(d.pick({ 0, 7, 12, -12, 5 }));
    p.oscB.fine = d.range(-10.0f, 10.0f);
    p.filterType = d.pick({ 0, 3, 2 });
    p.cutoff = d.range(700.0f, 2500.0f);
    p.res = d.range(0.1f, 0.45f);
    p.fenvAmt = d.range(0.0f, 0.3f);
    p.env[0].attack = d.range(0.005f, 0.05f);
    p.env[0].decay = d.range(0.3f, 0.8f);
    p.env[0].sustain = d.range(0.6f, 0.9f);
    p.env[0].release = d.range(0.1f, 0.3f);
    setFree(p.lfo[0], shapeSine, 0.2f, d.range(4.5f, 6.0f));
    drawSynced(d, p.lfo[1], { 4.0f, 8.0f }, { 5, 7, 1 });
    d.route(p, src::lfo1, dst::aPitch, 0.002f, 0.006f);
    d.route(p, src::lfo1, dst::bPitch, 0.002f, 0.006f);
    d.routeToPick(p, src::lfo2, 0.1f, 0.35f, { dst::aPos, dst::aWarp, dst::cutoff });
    d.route(p, src::modWheel, dst::aPos, 0.2f, 0.5f);
    p.delayMix = d.range(0.1f, 0.25f);
    p.delayTime = d.pick({ 0.75f, 0.5f, 1.5f });
    p.revMix = d.range(0.05f, 0.2f);
    p.warmth = d.range(0.35f, 0.6f);
}

void recipePlock(Draws& d, Patch& p)
{
    p.env[0].attack = 0.003f;
    p.env[0].sustain = 0.0f;
    p.env[1].attack = 0.003f;
    p.env[1].sustain = 0.0f;
    p.env[1].release = 0.1f;
    p.level = 0.55f;

    p.oscA.table = d.pick({ 9, 2, 3, 1, 5, 0, 8 });
    p.oscA.pos = d.range(0.0f, 0.8f);
    p.oscA.uni = d.pick({ 1, 2, 3 });
    p.oscA.warp = d.pick({ 0, 1, 4, 3 });
    p.oscA.warpAmt = d.range(0.0f, 0.4f);
    p.oscB.on = d.chance(0.5f);
    p.oscB.table = d.pick({ 9, 2, 0 });
    p.oscB.level = d.range(0.2f, 0.5f);
    p.oscB.semi = static_cast<float>(d.pick({ 12, 19, 7, 24 }));
    p.filterType = d.pick({ 0, 3, 4 });
    p.cutoff = d.range(600.0f, 2400.0f);
    p.res = d.range(0.1f, 0.5f);
    p.fenvAmt = d.range(0.2f, 0.6f);
    p.env[0].decay = d.range(0.15f, 0.6f);
    p.env[0].release = d.range(0.15f, 0.4f);
    p.env[1].decay = d.range(0.05f, 0.25f);
    drawSynced(d, p.lfo[1], { 4.0f, 8.0f, 16.0f }, { 5, 0, 7 });
    d.routeToPick(p, src::lfo2, 0.1f, 0.3f, { dst::aPos, dst::cutoff });
    d.route(p, src::env2, dst::aPos, 0.1f, 0.4f);
    d.route(p, src::random, dst::pan, 0.2f, 0.5f);
    p.delayMix = d.range(0.15f, 0.35f);
    p.delayTime = d.pick({ 0.75f, 0.375f, 0.5f });
    p.revMix = d.range(0.1f, 0.25f);
    p.warmth = d.range(0.4f, 0.65f);
}

void recipeMatta(Draws& d, Patch& p)
{
    p.oscB.on = true;
    p.oscB.detune = 0.2f;
    p.env[0].decay = 1.0f;
    clearRetrig(p);
    p.level = 0.4f;

    p.oscA.table = d.pick({ 10, 1, 5, 0, 8, 2 });
    p.oscA.pos = d.range(0.1f, 0.8f);
    p.oscA.uni = d.pick({ 4, 5, 6, 7, 8 });
    p.oscA.detune = d.range(0.15f, 0.4f);
    p.oscA.width = d.range(0.6f, 1.0f);
    p.oscB.table = d.pick({ 10, 1, 5, 0 });
    p.oscB.level = d.range(0.3f, 0.6f);
    p.oscB.semi = static_cast<float>(d.pick({ 0, 12, 7, -12 }));
    p.oscB.uni = d.pick({ 2, 3, 4 });
    p.filterType = d.pick({ 0, 3 });
    p.cutoff = d.range(500.0f, 1800.0f);
    p.res = d.range(0.05f, 0.35f);
    p.env[0].attack = d.range(0.3f, 1.5f);
    p.env[0].sustain = d.range(0.7f, 0.95f);
    p.env[0].release = d.range(0.8f, 2.5f);
    setSynced(p.lfo[0], shapeSoft, d.pick({ 4.0f, 8.0f, 16.0f }));
    setFree(p.lfo[1], shapeChaos, 1.0f, d.range(0.05f, 0.2f));
    setSynced(p.lfo[2], shapeSine, d.pick({ 8.0f, 16.0f, 32.0f }));
    d.route(p, src::lfo1, dst::aPos, 0.15f, 0.4f);
    d.route(p, src::lfo2, dst::cutoff, 0.1f, 0.3f);
    d.route(p, src::lfo3, dst::bPos, 0.1f, 0.4f);
    if (d.chance(0.5f))
        d.route(p, src::lfo2, dst::pan, 0.1f, 0.3f);
    p.chorus = d.range(0.2f, 0.5f);
    p.revMix = d.range(0.2f, 0.4f);
    p.revSize = d.range(0.6f, 1.0f);
    p.warmth = d.range(0.4f, 0.7f);
}

void recipeSekvens(Draws& d, Patch& p)
{
    p.env[0].attack = 0.01f;
    p.env[0].decay = 1.0f;
    p.env[0].sustain = 0.9f;
    setSynced(p.lfo[0], shapeEuclid, 1.0f);
    setSynced(p.lfo[3], shapeEuclid, 1.0f);
    clearRetrig(p);
    p.level = 0.5f;

    p.oscA.table = d.pick({ 0, 2, 3, 6, 7, 11, 1 });
    p.oscA.pos = d.range(0.0f, 0.6f);
    p.oscA.uni = d.pick({ 1, 3, 5 });
    p.oscA.warp = d.pick({ 0, 2, 5, 1 });
    p.oscA.warpAmt = d.range(0.0f, 0.3f);
    p.oscB.on = d.chance(0.6f);
    p.oscB.table = d.pick({ 0, 4, 2 });
    p.oscB.level = d.range(0.2f, 0.5f);
    p.oscB.semi = static_cast<float>(d.pick({ 0, 7, 12 }));
    p.filterType = d.pick({ 0, 1, 3 });
    p.cutoff = d.range(300.0f, 1200.0f);
    p.res = d.range(0.2f, 0.6f);
    p.env[0].release = d.range(0.2f, 0.5f);
    setSynced(p.lfo[1], shapeBounce, d.pick({ 1.0f, 2.0f, 4.0f }));
    drawSynced(d, p.lfo[2], { 0.25f, 0.5f }, { 4, 5 });
    p.addRoute(src::lfo1, dst::volume, 0.0f);
    d.route(p, src::lfo1, dst::cutoff, 0.3f, 0.6f);
    d.route(p, src::lfo2, dst::aPos, 0.2f, 0.5f);
    d.routeToPick(p, src::lfo3, 0.1f, 0.3f, { dst::aWarp, dst::aPos, dst::cutoff });
    d.route(p, src::lfo4, dst::volume, -0.6f, -0.3f);
    p.delayMix = d.range(0.1f, 0.3f);
    p.delayTime = d.pick({ 0.75f, 0.5f });
    p.revMix = d.range(0.05f, 0.2f);
    p.warmth = d.range(0.4f, 0.65f);
}

void recipeStab(Draws& d, Patch& p)
{
    p.env[0].attack = 0.003f;
    p.env[0].sustain = 0.0f;
    p.env[1].attack = 0.003f;
    p.env[1].sustain = 0.0f;
    p.env[1].release = 0.15f;
    p.level = 0.45f;

    p.oscA.table = d.pick({ 0, 8, 1, 10, 2, 5 });
    p.oscA.pos = d.range(0.1f, 0.6f);
    p.oscA.uni = d.pick({ 2, 3, 4, 5 });
    p.oscA.detune = d.range(0.1f, 0.3f);
    p.oscB.on = d.chance(0.6f);
    p.oscB.table = d.pick({ 0, 8, 10 });
    p.oscB.level = d.range(0.3f, 0.6f);
    p.oscB.semi = static_cast<float>(d.pick({ 0, 12, 7 }));
    p.filterType = d.pick({ 0, 3, 1 });
    p.cutoff = d.range(400.0f, 1400.0f);
    p.res = d.range(0.1f, 0.45f);
    p.fenvAmt = d.range(0.2f, 0.5f);
    p.env[0].decay = d.range(0.15f, 0.4f);
    p.env[0].release = d.range(0.2f, 0.5f);
    p.env[1].decay = d.range(0.08f, 0.25f);
    drawSynced(d, p.lfo[1], { 8.0f, 16.0f }, { 5, 0 });
    d.routeToPick(p, src::lfo2, 0.1f, 0.3f, { dst::cutoff, dst::aPos });
    p.chorus = d.range(0.0f, 0.4f);
    p.delayMix = d.range(0.15f, 0.35f);
    p.delayTime = d.pick({ 0.75f, 0.5f });
    p.revMix = d.range(0.1f, 0.25f);
    p.warmth = d.range(0.45f, 0.7f);
}

void recipeMaskin(Draws& d, Patch& p)
{
    p.oscB.on = true;
    p.env[0].decay = 1.0f;
    p.env[0].sustain = 0.9f;
    setSynced(p.lfo[3], shapeEuclid, 1.0f);
    clearRetrig(p);
    p.level = 0.45f;

    p.oscA.table = d.pick({ 3, 4, 11, 7, 6, 2 });
    p.oscA.pos = d.range(0.0f, 1.0f);
    p.oscA.uni = d.pick({ 1, 2, 4 });
    p.oscA.warp = d.pick({ 5, 6, 2, 4, 1 });
    p.oscA.warpAmt = d.range(0.2f, 0.7f);
    p.oscB.table = d.pick({ 3, 4, 2 });
    p.oscB.level = d.range(0.3f, 0.7f);
    p.oscB.semi = d.range(-12.0f, 19.0f);
    p.oscB.oct = d.pick({ -1, 0 });
    p.noise = d.chance(0.4f) ? d.range(0.05f, 0.3f) : 0.0f;
    p.filterType = d.pick({ 4, 3, 2, 0 });
    p.cutoff = d.range(300.0f, 1800.0f);
    p.res = d.range(0.3f, 0.75f);
    p.env[0].attack = d.range(0.01f, 0.3f);
    p.env[0].release = d.range(0.3f, 1.0f);
    setFree(p.lfo[0], shapeChaos, 1.0f, d.range(0.2f, 2.0f));
    setSynced(p.lfo[1], shapeSampleHold, d.pick({ 0.25f, 0.5f, 1.0f }));
    setSynced(p.lfo[2], shapeBounce, d.pick({ 1.0f, 2.0f, 4.0f }));
    d.routeToPick(p, src::lfo1, 0.2f, 0.5f, { dst::aPos, dst::aWarp, dst::cutoff });
    d.routeToPick(p, src::lfo2, 0.05f, 0.3f, { dst::bPos, dst::cutoff, dst::bPitch });
    d.route(p, src::lfo3, dst::aWarp, 0.1f, 0.4f);
    d.route(p, src::lfo4, dst::volume, -0.5f, -0.2f);
    p.delayMix = d.range(0.0f, 0.3f);
    p.revMix = d.range(0.1f, 0.3f);
    p.warmth = d.range(0.5f, 0.8f);
}

void recipeKlonk(Draws& d, Patch& p)
{
    p.oscA.uni = 1;
    p.env[0].attack = 0.003f;
    p.env[0].sustain = 0.0f;
    p.env[1].attack = 0.001f;
    p.env[1].sustain = 0.0f;
    p.env[1].release = 0.05f;
    p.level = 0.55f;

    p.oscA.table = d.pick({ 3, 2, 9, 11, 4, 0 });
    p.oscA.pos = d.range(0.0f, 0.8f);
    p.oscA.warp = d.pick({ 0, 4, 5, 6 });
    p.oscA.warpAmt = d.range(0.0f, 0.5f);
    p.oscB.on = d.chance(0.5f);
    p.oscB.table = d.pick({ 3, 2 });
    p.oscB.level = d.range(0.2f, 0.6f);
    p.oscB.semi = d.range(5.0f, 19.0f);
    p.noise = d.chance(0.3f) ? d.range(0.05f, 0.25f) : 0.0f;
    p.filterType = d.pick({ 0, 3, 4 });
    p.cutoff = d.range(500.0f, 2000.0f);
    p.res = d.range(0.1f, 0.5f);
    p.env[0].decay = d.range(0.06f, 0.25f);
    p.env[0].release = d.range(0.05f, 0.15f);
    p.env[1].decay = d.range(0.02f, 0.08f);
    d.route(p, src::env2, dst::aPitch, 0.2f, 1.0f);
    if (p.oscB.on)
        d.route(p, src::env2, dst::bPitch, 0.2f, 1.0f);
    d.route(p, src::env2, dst::aPos, 0.1f, 0.5f);
    d.route(p, src::random, dst::aPos, 0.05f, 0.3f);
    p.delayMix = d.chance(0.4f) ? d.range(0.1f, 0.25f) : 0.0f;
    p.revMix = d.range(0.0f, 0.15f);
    p.warmth = d.range(0.4f, 0.7f);
}

void rhythmLanes(Draws& d, Patch& p)
{
    for (auto& lane : p.lanes)
    {
        lane.on = true;
        lane.steps = d.pick({ 16, 12, 7, 5, 9, 11, 13, 6, 8, 10 });
        const int hits = 2 + d.index(static_cast<float>(lane.steps / 2));
        lane.hits = std::max(std::min(hits, lane.steps - 1), 1);
        lane.rot = d.index(static_cast<float>(lane.steps));
        lane.rate = d.pick({ 0, 0, 0, 1, 2, 3 });
        lane.decay = d.range(0.05f, 0.3f);
    }
}

// "BAS", "SEKVENS", "STAB" and "MASKIN" always route their lanes; every other value,
// including those outside 0-7, takes a chance first.
void laneRoutes(Draws& d, Patch& p, int category)
{
    const bool always = category == 0 || category == 4 || category == 5 || category == 6;
    if (!always && !d.chance(0.35f))
        return;

    d.route(p, src::lane1, dst::cutoff, 0.15f, 0.4f);
    d.routeToPick(p, src::lane2, 0.1f, 0.35f, { dst::cutoff, dst::aPos, dst::res, dst::aWarp });
    if (d.chance(0.5f))
        d.routeToPick(p, src::lane3, 0.1f, 0.3f, { dst::cutoff, dst::pan, dst::bPos, dst::drive });
}

void variationAndMacros(Draws& d, Patch& p)
{
    p.magi = d.chance(0.3f) ? d.range(0.1f, 0.5f) : 0.0f;
    d.route(p, src::macro1, dst::cutoff, 0.3f, 0.6f);
    d.routeToPick(p, src::macro2, 0.3f, 0.6f, { dst::aPos, dst::aWarp });
    d.route(p, src::macro3, dst::drive, 0.3f, 0.6f);
    d.routeToPick(p, src::macro4, 0.2f, 0.5f, { dst::bPos, dst::res, dst::noise });
}

} // namespace

Patch generatePatch(int category, int seed)
{
    Patch p;
    p.routes.reserve(12);  // the most routes any recipe produces
    Draws d(mixSeed(category, seed));

    head(d, p);
    switch (category)
    {
        case 0: recipeBas(d, p); break;
        case 1: recipeLead(d, p); break;
        case 2: recipePlock(d, p); break;
        case 3: recipeMatta(d, p); break;
        case 4: recipeSekvens(d, p); break;
        case 5: recipeStab(d, p); break;
        case 6: recipeMaskin(d, p); break;
        default: recipeKlonk(d, p); break;
    }
    rhythmLanes(d, p);
    laneRoutes(d, p, category);
    variationAndMacros(d, p);
    return p;
}
