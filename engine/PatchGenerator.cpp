/*
 * Builds a complete Patch from a category number and a seed by drawing from one seeded stream.
 * generatePatch mixes the two numbers into a 32-bit state and hands a single Draws object, by
 * reference, through a fixed sequence of steps. First head, then the category's recipe, then
 * rhythmLanes, laneRoutes and variationAndMacros. Each step's draws move the stream that every
 * later step sees. Adding, removing or reordering any draw, even a conditional one, changes every
 * value drawn after it for all existing seeds. Fields that no step touches keep Patch's
 * initialisers.
 */
#include "PatchGenerator.h"

#include "Random.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

// The order of the draws is what keeps a seed's sound the same, so two draws are never
// arguments of one call: argument evaluation has no fixed order.

namespace
{

// The seeded stream and its draw rules; each rule takes exactly one draw.
class Draws
{
public:
    // The state is stepped four times before the first draw, so the first value is not taken
    // straight from the mixed seed.
    explicit Draws(uint32_t mixedState) : state(mixedState)
    {
        for (int i = 0; i < 4; ++i)
            xorshift32(state);
    }

    float unit() { return nextUnit(state); }

    // Spreads one unit draw linearly over the span. For example, lo 0.2 and hi 0.6 with a unit of
    // 0.5 gives 0.2 + 0.2 = 0.4. A reversed pair such as -0.6, -0.3 works the same way.
    float range(float lo, float hi)
    {
        const float span = hi - lo;
        const float offset = unit() * span;
        return lo + offset;
    }

    // Index 0..n-1; a whole-number product k >= 1 gives k - 1.
    int index(float n)
    {
        // Example: n 4 and a unit of 0.5 give 2.0; subtracting 0.000001 leaves 1.999999, which
        // truncates to 1. A unit of 0 gives -0.000001, which truncates toward zero, so the result
        // is still 0 and never negative.
        const float scaled = unit() * n;
        const float lowered = scaled - 0.000001f;
        return static_cast<int>(lowered);
    }

    // One draw picks an entry. A value listed twice covers twice as much of the index range, so
    // recipes weight their choices by repeating entries.
    template <typename T>
    T pick(std::initializer_list<T> entries)
    {
        return entries.begin()[index(static_cast<float>(entries.size()))];
    }

    // True when the draw lies below p. The draw is taken even when the result is not used.
    bool chance(float p) { return unit() < p; }

    // Amount first, then destination.
    void routeToPick(Patch& p, ModSource source, float lo, float hi, std::initializer_list<ModDest> destinations)
    {
        // The amount is drawn before the destination. Swapping these two lines would change every
        // later value for each seed.
        const float amount = range(lo, hi);
        const ModDest destination = pick(destinations);
        p.addRoute(source, destination, amount);
    }

    void route(Patch& p, ModSource source, ModDest destination, float lo, float hi)
    {
        const float amount = range(lo, hi);
        p.addRoute(source, destination, amount);
    }

private:
    uint32_t state;
};

// The arithmetic is unsigned, so it wraps modulo 2^32, and negative category or seed numbers are
// converted modulo 2^32 first. Category 0 and seed 0 give 12345; category 1 and seed 0 give 12345
// + 906844735 = 906857080.
uint32_t mixSeed(int category, int seed)
{
    return 12345u + static_cast<uint32_t>(category) * 906844735u
         - static_cast<uint32_t>(seed) * 776508287u;
}

// The rate is derived as the reciprocal of beats, so 4 beats gives 0.25. All callers pass positive
// beat values. This helper takes no draw.
void setSynced(LfoSettings& lfo, LfoShape shape, float beats)
{
    lfo.sync = true;
    lfo.shape = shape;
    lfo.beats = beats;
    lfo.rate = 1.0f / beats;
}

// Turns sync off but still writes beats alongside the free rate, so both fields hold a value of
// the caller's choosing.
void setFree(LfoSettings& lfo, LfoShape shape, float beats, float rate)
{
    lfo.sync = false;
    lfo.shape = shape;
    lfo.beats = beats;
    lfo.rate = rate;
}

// Synced LFO whose beats and then shape are both drawn.
void drawSynced(Draws& d, LfoSettings& lfo, std::initializer_list<float> beatChoices,
                std::initializer_list<LfoShape> shapeChoices)
{
    // Beats are drawn first and shape second, in separate statements, so their draw order is
    // fixed.
    const float beats = d.pick(beatChoices);
    const LfoShape shape = d.pick(shapeChoices);
    setSynced(lfo, shape, beats);
}

// Covers all four LFOs, including those a recipe never configures.
void clearRetrig(Patch& p)
{
    for (auto& lfo : p.lfo)
        lfo.retrig = false;
}

// Runs before every recipe, so these four draws always come first in the stream, whatever the
// category. lfo[0] gets 2..7 hits and lfo[3] gets 2..5 hits, and each draw picks a step count from
// its list.
void head(Draws& d, Patch& p)
{
    p.lfo[0].euHits = 2 + d.index(6.0f);
    p.lfo[0].euSteps = d.pick({ 8, 12, 16, 16, 5, 7, 13 });
    p.lfo[3].euHits = 2 + d.index(4.0f);
    p.lfo[3].euSteps = d.pick({ 8, 16, 9, 11 });
}

void recipeBass(Draws& d, Patch& p)
{
    // These fixed assignments take no draws, so they can move freely within this block without
    // changing any drawn value.
    p.mono = true;
    p.env[0].attack = 0.003f;
    p.env[1].attack = 0.003f;
    p.env[1].sustain = 0.0f;
    p.env[1].release = 0.1f;
    setSynced(p.lfo[0], LfoShape::euclid, 1.0f);

    // The glide range is drawn only when the chance succeeds. When it fails, the stream is one
    // draw shorter from here on.
    p.glide = d.chance(0.4f) ? d.range(0.02f, 0.08f) : 0.0f;
    p.oscA.table = d.pick({ BankTable::analog, BankTable::analog, BankTable::fm, BankTable::korpask, BankTable::vikt,
                            BankTable::bit, BankTable::additiv, BankTable::sync });
    p.oscA.pos = d.range(0.0f, 0.5f);
    p.oscA.uni = d.pick({ 1, 1, 2, 3 });
    p.oscA.detune = d.range(0.05f, 0.25f);
    p.oscA.warp = d.pick({ WarpMode::none, WarpMode::none, WarpMode::bend, WarpMode::fold, WarpMode::fm,
                           WarpMode::sync });
    p.oscA.warpAmt = d.range(0.0f, 0.5f);
    p.oscB.on = d.chance(0.6f);
    p.oscB.table = d.pick({ BankTable::analog, BankTable::fm, BankTable::vikt, BankTable::korpask });
    p.oscB.level = d.range(0.2f, 0.6f);
    p.oscB.oct = d.pick({ -1, 0, 0, 1 });
    p.oscB.semi = static_cast<float>(d.pick({ 0, 0, 7, 12 }));
    p.oscB.fine = d.range(-12.0f, 12.0f);
    p.sub = d.range(0.25f, 0.7f);
    p.filterType = d.pick({ FilterType::ladder, FilterType::ladder, FilterType::diode, FilterType::scream });
    p.cutoff = d.range(140.0f, 600.0f);
    p.res = d.range(0.05f, 0.5f);
    p.drive = d.range(0.1f, 0.6f);
    p.fenvAmt = d.range(0.15f, 0.55f);
    p.env[0].decay = d.range(0.12f, 0.4f);
    p.env[0].sustain = d.range(0.0f, 0.6f);
    p.env[0].release = d.range(0.03f, 0.12f);
    p.env[1].decay = d.range(0.05f, 0.25f);
    drawSynced(d, p.lfo[1], { 2.0f, 4.0f, 8.0f, 16.0f }, { LfoShape::sine, LfoShape::triangle, LfoShape::glide });
    // The single pick in the argument list is the only draw in this call, so argument order cannot
    // reorder draws.
    setSynced(p.lfo[2], LfoShape::bounce, d.pick({ 1.0f, 2.0f }));
    // This route exists about half the time. When the chance fails, its amount draw is skipped as
    // well.
    if (d.chance(0.5f))
        d.route(p, modSource::lfo1, modDest::cutoff, 0.08f, 0.25f);
    d.routeToPick(p, modSource::lfo2, 0.05f, 0.3f, { modDest::cutoff, modDest::aPosition, modDest::aWarp });
    if (d.chance(0.4f))
        d.route(p, modSource::lfo3, modDest::aPosition, 0.1f, 0.3f);
    d.route(p, modSource::velocity, modDest::cutoff, 0.05f, 0.2f);
    p.warmth = d.range(0.45f, 0.75f);
}

void recipeLead(Draws& d, Patch& p)
{
    // A mono lead with fixed glide, plus a free sine LFO of about 4.5 to 6 Hz routed at small
    // amounts to both oscillators' pitch.
    p.mono = true;
    p.level = 0.5f;

    p.glide = d.range(0.02f, 0.08f);
    p.oscA.table = d.pick({ BankTable::analog, BankTable::vokal, BankTable::fm, BankTable::sync, BankTable::vikt,
                            BankTable::metall, BankTable::additiv, BankTable::kor });
    p.oscA.pos = d.range(0.1f, 0.7f);
    p.oscA.uni = d.pick({ 1, 3, 5, 7 });
    p.oscA.detune = d.range(0.08f, 0.3f);
    p.oscA.warp = d.pick({ WarpMode::none, WarpMode::bend, WarpMode::sync, WarpMode::mirror, WarpMode::fm });
    p.oscA.warpAmt = d.range(0.0f, 0.4f);
    p.oscB.on = d.chance(0.7f);
    p.oscB.table = d.pick({ BankTable::analog, BankTable::vokal, BankTable::fm, BankTable::glas });
    p.oscB.level = d.range(0.3f, 0.7f);
    p.oscB.semi = static_cast<float>(d.pick({ 0, 7, 12, -12, 5 }));
    p.oscB.fine = d.range(-10.0f, 10.0f);
    p.filterType = d.pick({ FilterType::ladder, FilterType::sweep, FilterType::scream });
    p.cutoff = d.range(700.0f, 2500.0f);
    p.res = d.range(0.1f, 0.45f);
    p.fenvAmt = d.range(0.0f, 0.3f);
    p.env[0].attack = d.range(0.005f, 0.05f);
    p.env[0].decay = d.range(0.3f, 0.8f);
    p.env[0].sustain = d.range(0.6f, 0.9f);
    p.env[0].release = d.range(0.1f, 0.3f);
    // The beats value 0.2 is fixed here. Only the free rate is drawn.
    setFree(p.lfo[0], LfoShape::sine, 0.2f, d.range(4.5f, 6.0f));
    drawSynced(d, p.lfo[1], { 4.0f, 8.0f }, { LfoShape::glide, LfoShape::chaos, LfoShape::triangle });
    d.route(p, modSource::lfo1, modDest::aPitch, 0.002f, 0.006f);
    d.route(p, modSource::lfo1, modDest::bPitch, 0.002f, 0.006f);
    d.routeToPick(p, modSource::lfo2, 0.1f, 0.35f, { modDest::aPosition, modDest::aWarp, modDest::cutoff });
    d.route(p, modSource::wheel, modDest::aPosition, 0.2f, 0.5f);
    p.delayMix = d.range(0.1f, 0.25f);
    p.delayTime = d.pick({ 0.75f, 0.5f, 1.5f });
    p.revMix = d.range(0.05f, 0.2f);
    p.warmth = d.range(0.35f, 0.6f);
}

void recipePluck(Draws& d, Patch& p)
{
    p.env[0].attack = 0.003f;
    p.env[0].sustain = 0.0f;
    p.env[1].attack = 0.003f;
    p.env[1].sustain = 0.0f;
    p.env[1].release = 0.1f;
    p.level = 0.55f;

    p.oscA.table = d.pick({ BankTable::glas, BankTable::fm, BankTable::metall, BankTable::vokal, BankTable::additiv,
                            BankTable::analog, BankTable::orgel });
    p.oscA.pos = d.range(0.0f, 0.8f);
    p.oscA.uni = d.pick({ 1, 2, 3 });
    p.oscA.warp = d.pick({ WarpMode::none, WarpMode::bend, WarpMode::fm, WarpMode::mirror });
    p.oscA.warpAmt = d.range(0.0f, 0.4f);
    p.oscB.on = d.chance(0.5f);
    p.oscB.table = d.pick({ BankTable::glas, BankTable::fm, BankTable::analog });
    p.oscB.level = d.range(0.2f, 0.5f);
    p.oscB.semi = static_cast<float>(d.pick({ 12, 19, 7, 24 }));
    p.filterType = d.pick({ FilterType::ladder, FilterType::sweep, FilterType::comb });
    p.cutoff = d.range(600.0f, 2400.0f);
    p.res = d.range(0.1f, 0.5f);
    p.fenvAmt = d.range(0.2f, 0.6f);
    p.env[0].decay = d.range(0.15f, 0.6f);
    p.env[0].release = d.range(0.15f, 0.4f);
    p.env[1].decay = d.range(0.05f, 0.25f);
    drawSynced(d, p.lfo[1], { 4.0f, 8.0f, 16.0f }, { LfoShape::glide, LfoShape::sine, LfoShape::chaos });
    d.routeToPick(p, modSource::lfo2, 0.1f, 0.3f, { modDest::aPosition, modDest::cutoff });
    d.route(p, modSource::env2, modDest::aPosition, 0.1f, 0.4f);
    d.route(p, modSource::random, modDest::pan, 0.2f, 0.5f);
    p.delayMix = d.range(0.15f, 0.35f);
    p.delayTime = d.pick({ 0.75f, 0.375f, 0.5f });
    p.revMix = d.range(0.1f, 0.25f);
    p.warmth = d.range(0.4f, 0.65f);
}

void recipePad(Draws& d, Patch& p)
{
    // Fixed setup before drawing: oscillator B is forced on, and retrigger is cleared on every
    // LFO.
    p.oscB.on = true;
    p.oscB.detune = 0.2f;
    p.env[0].decay = 1.0f;
    clearRetrig(p);
    p.level = 0.4f;

    p.oscA.table = d.pick({ BankTable::kor, BankTable::vokal, BankTable::additiv, BankTable::analog, BankTable::orgel,
                            BankTable::fm });
    p.oscA.pos = d.range(0.1f, 0.8f);
    p.oscA.uni = d.pick({ 4, 5, 6, 7, 8 });
    p.oscA.detune = d.range(0.15f, 0.4f);
    p.oscA.width = d.range(0.6f, 1.0f);
    p.oscB.table = d.pick({ BankTable::kor, BankTable::vokal, BankTable::additiv, BankTable::analog });
    p.oscB.level = d.range(0.3f, 0.6f);
    p.oscB.semi = static_cast<float>(d.pick({ 0, 12, 7, -12 }));
    p.oscB.uni = d.pick({ 2, 3, 4 });
    p.filterType = d.pick({ FilterType::ladder, FilterType::sweep });
    p.cutoff = d.range(500.0f, 1800.0f);
    p.res = d.range(0.05f, 0.35f);
    p.env[0].attack = d.range(0.3f, 1.5f);
    p.env[0].sustain = d.range(0.7f, 0.95f);
    p.env[0].release = d.range(0.8f, 2.5f);
    // Three LFOs: a slow synced glide, a free chaos at 0.05 to 0.2, and a longer synced sine. Each
    // drives its own route below.
    setSynced(p.lfo[0], LfoShape::glide, d.pick({ 4.0f, 8.0f, 16.0f }));
    setFree(p.lfo[1], LfoShape::chaos, 1.0f, d.range(0.05f, 0.2f));
    setSynced(p.lfo[2], LfoShape::sine, d.pick({ 8.0f, 16.0f, 32.0f }));
    d.route(p, modSource::lfo1, modDest::aPosition, 0.15f, 0.4f);
    d.route(p, modSource::lfo2, modDest::cutoff, 0.1f, 0.3f);
    d.route(p, modSource::lfo3, modDest::bPosition, 0.1f, 0.4f);
    if (d.chance(0.5f))
        d.route(p, modSource::lfo2, modDest::pan, 0.1f, 0.3f);
    p.chorus = d.range(0.2f, 0.5f);
    p.revMix = d.range(0.2f, 0.4f);
    p.revSize = d.range(0.6f, 1.0f);
    p.warmth = d.range(0.4f, 0.7f);
}

void recipeSequence(Draws& d, Patch& p)
{
    // Fixed setup before drawing: lfo[0] and lfo[3] become one-beat euclid LFOs, using the hits
    // and steps that head drew.
    p.env[0].attack = 0.01f;
    p.env[0].decay = 1.0f;
    p.env[0].sustain = 0.9f;
    setSynced(p.lfo[0], LfoShape::euclid, 1.0f);
    setSynced(p.lfo[3], LfoShape::euclid, 1.0f);
    clearRetrig(p);
    p.level = 0.5f;

    p.oscA.table = d.pick({ BankTable::analog, BankTable::fm, BankTable::metall, BankTable::sync, BankTable::vikt,
                            BankTable::bit, BankTable::vokal });
    p.oscA.pos = d.range(0.0f, 0.6f);
    p.oscA.uni = d.pick({ 1, 3, 5 });
    p.oscA.warp = d.pick({ WarpMode::none, WarpMode::sync, WarpMode::fold, WarpMode::bend });
    p.oscA.warpAmt = d.range(0.0f, 0.3f);
    p.oscB.on = d.chance(0.6f);
    p.oscB.table = d.pick({ BankTable::analog, BankTable::korpask, BankTable::fm });
    p.oscB.level = d.range(0.2f, 0.5f);
    p.oscB.semi = static_cast<float>(d.pick({ 0, 7, 12 }));
    p.filterType = d.pick({ FilterType::ladder, FilterType::diode, FilterType::sweep });
    p.cutoff = d.range(300.0f, 1200.0f);
    p.res = d.range(0.2f, 0.6f);
    p.env[0].release = d.range(0.2f, 0.5f);
    setSynced(p.lfo[1], LfoShape::bounce, d.pick({ 1.0f, 2.0f, 4.0f }));
    drawSynced(d, p.lfo[2], { 0.25f, 0.5f }, { LfoShape::sampleHold, LfoShape::glide });
    // A fixed route at amount 0 that takes no draw. It enters the route list ahead of the drawn
    // routes.
    p.addRoute(modSource::lfo1, modDest::volume, 0.0f);
    d.route(p, modSource::lfo1, modDest::cutoff, 0.3f, 0.6f);
    d.route(p, modSource::lfo2, modDest::aPosition, 0.2f, 0.5f);
    d.routeToPick(p, modSource::lfo3, 0.1f, 0.3f, { modDest::aWarp, modDest::aPosition, modDest::cutoff });
    // Reversed bounds give an amount between -0.6 and -0.3.
    d.route(p, modSource::lfo4, modDest::volume, -0.6f, -0.3f);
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

    p.oscA.table = d.pick({ BankTable::analog, BankTable::orgel, BankTable::vokal, BankTable::kor, BankTable::fm,
                            BankTable::additiv });
    p.oscA.pos = d.range(0.1f, 0.6f);
    p.oscA.uni = d.pick({ 2, 3, 4, 5 });
    p.oscA.detune = d.range(0.1f, 0.3f);
    p.oscB.on = d.chance(0.6f);
    p.oscB.table = d.pick({ BankTable::analog, BankTable::orgel, BankTable::kor });
    p.oscB.level = d.range(0.3f, 0.6f);
    p.oscB.semi = static_cast<float>(d.pick({ 0, 12, 7 }));
    p.filterType = d.pick({ FilterType::ladder, FilterType::sweep, FilterType::diode });
    p.cutoff = d.range(400.0f, 1400.0f);
    p.res = d.range(0.1f, 0.45f);
    p.fenvAmt = d.range(0.2f, 0.5f);
    p.env[0].decay = d.range(0.15f, 0.4f);
    p.env[0].release = d.range(0.2f, 0.5f);
    p.env[1].decay = d.range(0.08f, 0.25f);
    drawSynced(d, p.lfo[1], { 8.0f, 16.0f }, { LfoShape::glide, LfoShape::sine });
    d.routeToPick(p, modSource::lfo2, 0.1f, 0.3f, { modDest::cutoff, modDest::aPosition });
    p.chorus = d.range(0.0f, 0.4f);
    p.delayMix = d.range(0.15f, 0.35f);
    p.delayTime = d.pick({ 0.75f, 0.5f });
    p.revMix = d.range(0.1f, 0.25f);
    p.warmth = d.range(0.45f, 0.7f);
}

void recipeMachine(Draws& d, Patch& p)
{
    // Fixed setup before drawing: oscillator B is always on, lfo[3] is a one-beat euclid, and no
    // LFO retriggers.
    p.oscB.on = true;
    p.env[0].decay = 1.0f;
    p.env[0].sustain = 0.9f;
    setSynced(p.lfo[3], LfoShape::euclid, 1.0f);
    clearRetrig(p);
    p.level = 0.45f;

    p.oscA.table = d.pick({ BankTable::metall, BankTable::korpask, BankTable::bit, BankTable::vikt, BankTable::sync,
                            BankTable::fm });
    p.oscA.pos = d.range(0.0f, 1.0f);
    p.oscA.uni = d.pick({ 1, 2, 4 });
    p.oscA.warp = d.pick({ WarpMode::fold, WarpMode::crush, WarpMode::sync, WarpMode::fm, WarpMode::bend });
    p.oscA.warpAmt = d.range(0.2f, 0.7f);
    p.oscB.table = d.pick({ BankTable::metall, BankTable::korpask, BankTable::fm });
    p.oscB.level = d.range(0.3f, 0.7f);
    // Unlike the other recipes, semitones here come from range, so the value is usually not a
    // whole number.
    p.oscB.semi = d.range(-12.0f, 19.0f);
    p.oscB.oct = d.pick({ -1, 0 });
    // Noise is drawn only when the chance succeeds; otherwise it is set to 0.
    p.noise = d.chance(0.4f) ? d.range(0.05f, 0.3f) : 0.0f;
    p.filterType = d.pick({ FilterType::comb, FilterType::sweep, FilterType::scream, FilterType::ladder });
    p.cutoff = d.range(300.0f, 1800.0f);
    p.res = d.range(0.3f, 0.75f);
    p.env[0].attack = d.range(0.01f, 0.3f);
    p.env[0].release = d.range(0.3f, 1.0f);
    // A free chaos LFO whose rate is drawn between 0.2 and 2.0, with beats fixed at 1.
    setFree(p.lfo[0], LfoShape::chaos, 1.0f, d.range(0.2f, 2.0f));
    setSynced(p.lfo[1], LfoShape::sampleHold, d.pick({ 0.25f, 0.5f, 1.0f }));
    setSynced(p.lfo[2], LfoShape::bounce, d.pick({ 1.0f, 2.0f, 4.0f }));
    d.routeToPick(p, modSource::lfo1, 0.2f, 0.5f, { modDest::aPosition, modDest::aWarp, modDest::cutoff });
    d.routeToPick(p, modSource::lfo2, 0.05f, 0.3f, { modDest::bPosition, modDest::cutoff, modDest::bPitch });
    d.route(p, modSource::lfo3, modDest::aWarp, 0.1f, 0.4f);
    d.route(p, modSource::lfo4, modDest::volume, -0.5f, -0.2f);
    p.delayMix = d.range(0.0f, 0.3f);
    p.revMix = d.range(0.1f, 0.3f);
    p.warmth = d.range(0.5f, 0.8f);
}

void recipeClonk(Draws& d, Patch& p)
{
    // Unison is fixed at one voice, so oscA.uni is never drawn here.
    p.oscA.uni = 1;
    p.env[0].attack = 0.003f;
    p.env[0].sustain = 0.0f;
    p.env[1].attack = 0.001f;
    p.env[1].sustain = 0.0f;
    p.env[1].release = 0.05f;
    p.level = 0.55f;

    p.oscA.table = d.pick({ BankTable::metall, BankTable::fm, BankTable::glas, BankTable::bit, BankTable::korpask,
                            BankTable::analog });
    p.oscA.pos = d.range(0.0f, 0.8f);
    p.oscA.warp = d.pick({ WarpMode::none, WarpMode::fm, WarpMode::fold, WarpMode::crush });
    p.oscA.warpAmt = d.range(0.0f, 0.5f);
    p.oscB.on = d.chance(0.5f);
    p.oscB.table = d.pick({ BankTable::metall, BankTable::fm });
    p.oscB.level = d.range(0.2f, 0.6f);
    p.oscB.semi = d.range(5.0f, 19.0f);
    p.noise = d.chance(0.3f) ? d.range(0.05f, 0.25f) : 0.0f;
    p.filterType = d.pick({ FilterType::ladder, FilterType::sweep, FilterType::comb });
    p.cutoff = d.range(500.0f, 2000.0f);
    p.res = d.range(0.1f, 0.5f);
    p.env[0].decay = d.range(0.06f, 0.25f);
    p.env[0].release = d.range(0.05f, 0.15f);
    p.env[1].decay = d.range(0.02f, 0.08f);
    d.route(p, modSource::env2, modDest::aPitch, 0.2f, 1.0f);
    // Whether this route's amount is drawn depends on the earlier oscB.on chance. The draws that
    // follow therefore shift with that outcome.
    if (p.oscB.on)
        d.route(p, modSource::env2, modDest::bPitch, 0.2f, 1.0f);
    d.route(p, modSource::env2, modDest::aPosition, 0.1f, 0.5f);
    d.route(p, modSource::random, modDest::aPosition, 0.05f, 0.3f);
    // The delay mix is drawn only when its chance succeeds; otherwise it is set to 0.
    p.delayMix = d.chance(0.4f) ? d.range(0.1f, 0.25f) : 0.0f;
    p.revMix = d.range(0.0f, 0.15f);
    p.warmth = d.range(0.4f, 0.7f);
}

void rhythmLanes(Draws& d, Patch& p)
{
    // Each of the three lanes takes five draws in this fixed order: steps, hits, rotation, rate
    // and decay.
    for (auto& lane : p.lanes)
    {
        lane.on = true;
        lane.steps = d.pick({ 16, 12, 7, 5, 9, 11, 13, 6, 8, 10 });
        // The step count is halved by integer division before scaling. For example, 7 steps gives
        // index(3), so hits falls between 2 and 4. 16 steps gives index(8), so hits falls between
        // 2 and 9.
        const int hits = 2 + d.index(static_cast<float>(lane.steps / 2));
        // Keeps hits between 1 and steps - 1. With 5 steps the drawn range is 2..3, which lies
        // inside 1..4.
        lane.hits = std::max(std::min(hits, lane.steps - 1), 1);
        // The rotation is drawn anywhere from 0 to steps - 1.
        lane.rot = d.index(static_cast<float>(lane.steps));
        lane.rate = d.pick({ LaneRate::sixteenth, LaneRate::sixteenth, LaneRate::sixteenth, LaneRate::eighth,
                           LaneRate::sixteenthTriplet, LaneRate::thirtySecond });
        lane.decay = d.range(0.05f, 0.3f);
    }
}

// Bass, sequence, stab and machine sounds always route their lanes; the others take a chance first.
void laneRoutes(Draws& d, Patch& p, SoundCategory recipe)
{
    // Computed before any draw. For these four categories, the short-circuit below skips the
    // chance draw entirely, so they take one draw fewer than the others here.
    const bool always = recipe == SoundCategory::bass || recipe == SoundCategory::sequence
                     || recipe == SoundCategory::stab || recipe == SoundCategory::machine;
    if (!always && !d.chance(0.35f))
        return;

    // Lane 1 always drives cutoff. Lane 2 picks from four destinations. Lane 3 is added only on a
    // further even chance.
    d.route(p, modSource::lane1, modDest::cutoff, 0.15f, 0.4f);
    d.routeToPick(p, modSource::lane2, 0.1f, 0.35f,
                  { modDest::cutoff, modDest::aPosition, modDest::resonance, modDest::aWarp });
    if (d.chance(0.5f))
        d.routeToPick(p, modSource::lane3, 0.1f, 0.3f,
                      { modDest::cutoff, modDest::pan, modDest::bPosition, modDest::drive });
}

void variationAndMacros(Draws& d, Patch& p)
{
    // The variation amount is drawn only when its chance succeeds; otherwise it is set to 0. Four
    // macro routes always follow.
    p.magi = d.chance(0.3f) ? d.range(0.1f, 0.5f) : 0.0f;
    d.route(p, modSource::macro1, modDest::cutoff, 0.3f, 0.6f);
    d.routeToPick(p, modSource::macro2, 0.3f, 0.6f, { modDest::aPosition, modDest::aWarp });
    d.route(p, modSource::macro3, modDest::drive, 0.3f, 0.6f);
    d.routeToPick(p, modSource::macro4, 0.2f, 0.5f, { modDest::bPosition, modDest::resonance, modDest::noise });
}

// The recipe of a category's number: the clonk recipe for a number outside the categories.
SoundCategory recipeOf(int category)
{
    // An out-of-range number plays the clonk recipe. mixSeed still receives the raw number, so it
    // draws a different stream than the real clonk index does.
    return category >= 0 && category < choiceCount<SoundCategory> ? choiceAt<SoundCategory>(category)
                                                                   : SoundCategory::clonk;
}

} // namespace

Patch generatePatch(int category, int seed)
{
    // Starts from Patch's defaults, including an empty route list. Each recipe relies on this
    // starting state.
    Patch p;
    Draws d(mixSeed(category, seed));
    const SoundCategory recipe = recipeOf(category);

    // Must run before the recipe so its draws stay first in the stream.
    head(d, p);
    switch (recipe)
    {
        case SoundCategory::bass: recipeBass(d, p); break;
        case SoundCategory::lead: recipeLead(d, p); break;
        case SoundCategory::pluck: recipePluck(d, p); break;
        case SoundCategory::pad: recipePad(d, p); break;
        case SoundCategory::sequence: recipeSequence(d, p); break;
        case SoundCategory::stab: recipeStab(d, p); break;
        case SoundCategory::machine: recipeMachine(d, p); break;
        case SoundCategory::clonk: recipeClonk(d, p); break;
    }
    // The lanes are drawn after the recipe for every category, so any change to a recipe's draw
    // count shifts the lane values too.
    rhythmLanes(d, p);
    laneRoutes(d, p, recipe);
    // Runs last. Its routes are appended after the recipe and lane routes.
    variationAndMacros(d, p);
    return p;
}
