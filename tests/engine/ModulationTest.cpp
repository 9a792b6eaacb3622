/*
 * Checks per-voice modulation. updateModulation evaluates the sources (LFOs, envelopes, note and
 * performance values, macros and rhythm lanes), adds each route's source times amount onto its
 * destination's base, clamps the result, and derives the filter cutoff and coefficient. Probe
 * classes reach into Voice, Lfo and Envelope state, so tests can seed phases, envelope levels and
 * the random state before a tick and read them after. Lfo::next advances one tick of 16 samples
 * and returns the shape's value, and several tests call it directly through lfoValue. Later tests
 * check that unread sources advance as if read, that a note start restarts retriggering LFOs, and
 * that a tick allocates nothing.
 */
#include "AllocationCounter.h"
#include "ChoicePrinting.h"
#include "EnvelopeProbe.h"
#include "LfoProbe.h"
#include "PerSampleForms.h"
#include "Random.h"
#include "RhythmLanes.h"
#include "SynthEngine.h"
#include "VoiceProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An LFO that stands still (unsynced, rate 0), so the output is the shape at the stored phase.
LfoSettings stillLfo(LfoShape shape)
{
    LfoSettings s;
    s.shape = shape;
    s.sync = false;
    s.rate = 0.0f;
    return s;
}

std::unique_ptr<Voice> makeVoice(float sampleRate = 48000.0f)
{
    return std::make_unique<Voice>(sampleRate);
}

// LFO n of a voice one tick on, drawing from the voice's random state.
float lfoValue(Voice& v, const LfoSettings& s, int n, float bpm, double beat)
{
    // Tick timing is passed as sample rate, tempo and beat. The voice's random state is passed in
    // too, so shapes that draw advance the voice's own state, as the RNG checks below show.
    return lfoOf(v, n).next(s, { VoiceProbe::sampleRate(v), bpm, beat }, VoiceProbe::rngState(v));
}

// A patch whose macros are 1, 0.5, 0.25 and 0: convenient route sources.
Patch macroPatch()
{
    Patch p;
    p.macros[0] = 1.0f;
    p.macros[1] = 0.5f;
    p.macros[2] = 0.25f;
    p.macros[3] = 0.0f;
    return p;
}

// The macros of macroPatch and a base for every clamped destination: positions 0.3 and 0.6, warps
// 0.2 and 0.1, levels 0.8 and 0.5, sub 0.25, noise 0.125, resonance 0.4, drive 0.3.
Patch basePatch()
{
    Patch p = macroPatch();
    p.oscA.pos = 0.3f;
    p.oscA.warpAmt = 0.2f;
    p.oscA.level = 0.8f;
    p.oscB.pos = 0.6f;
    p.oscB.warpAmt = 0.1f;
    p.oscB.level = 0.5f;
    p.sub = 0.25f;
    p.noise = 0.125f;
    p.res = 0.4f;
    p.drive = 0.3f;
    return p;
}

// One Euler step of the Lorenz shape from the given state.
void lorenzStep(float l, float& x, float& y, float& z)
{
    // Lorenz constants: sigma 10, rho 28 and beta 2.667, near 8/3, each derivative scaled by step
    // l. All three new values come from the old ones before any is stored.
    const float nx = x + (y - x) * 10.0f * l;
    const float ny = y + ((28.0f - z) * x - y) * l;
    const float nz = z + (x * y - z * 2.667f) * l;
    x = nx;
    y = ny;
    z = nz;
}
}

TEST(Modulation, WithoutRoutesEveryDestinationTakesItsBase)
{
    const Patch p = basePatch();
    auto v = makeVoice();
    updateModulation(*v, p, 120.0f, 0.0, 0.7f);

    // Indexed by destination number. The cutoff entry is read back from the voice because key
    // tracking and the filter envelope shape it, which is tested separately. The last two entries
    // are volume 1 and pan 0.
    const float expected[15] = { 0.3f, 0.2f, 0.0f, 0.8f, 0.6f, 0.1f, 0.0f, 0.5f, 0.25f, 0.125f,
                                 VoiceProbe::destValue(*v)[modDest::cutoff], 0.4f, 0.3f, 1.0f, 0.0f };
    for (const ModDest d : allChoices<ModDest>())
    {
        if (d != modDest::fine)  // no value of its own
        {
            EXPECT_EQ(VoiceProbe::destValue(*v)[d], expected[d]) << "destination " << d;
        }
    }
}

TEST(Modulation, SourcesAreNumberedAsRoutesExpectThem)
{
    Patch p = macroPatch();
    p.macros[3] = 0.125f;
    p.lfo[0] = stillLfo(LfoShape::square);    // at phase 0.75: -1
    p.lfo[1] = stillLfo(LfoShape::saw);       // at 0.375: 0.25
    p.lfo[2] = stillLfo(LfoShape::triangle);  // at 0.125: 0.5
    p.lfo[3] = stillLfo(LfoShape::sine);      // at 0.25: 1
    p.lanes[1].on = false;
    p.lanes[2].rot = 1;
    const double beat = 0.0;
    const float wheel = 0.3f;

    // Every seeded source holds a distinct value, so a misnumbered source reads the wrong one. A
    // new voice per source keeps LFO ticks from earlier iterations out.
    auto prepared = [] {
        auto v = makeVoice();
        const float phases[4] = { 0.75f, 0.375f, 0.125f, 0.25f };
        for (int n = 0; n < 4; ++n)
            LfoProbe::phase(lfoOf(*v, n)) = phases[n];
        EnvelopeProbe::seedValue(envelopeOf(*v, 0), 0.9f);
        EnvelopeProbe::seedValue(envelopeOf(*v, 1), 0.5f);
        EnvelopeProbe::seedValue(envelopeOf(*v, 2), 0.25f);
        VoiceProbe::velocity(*v) = 0.75f;
        VoiceProbe::note(*v) = 72;
        VoiceProbe::noteRandom(*v) = 0.25f;
        return v;
    };

    // Lane 0 as set up reads 1 at beat 0, lane 1 is switched off and reads 0, and lane 2, rotated
    // one step, lies strictly between 0 and 1. The checks below pin these facts before the loop
    // relies on them.
    const float expected[18] = { -1.0f, 0.25f, 0.5f, 1.0f, 0.9f, 0.5f, 0.25f, 0.75f, 0.5f, wheel,
                                 1.0f, 0.5f, 0.25f, 0.125f, -0.5f,
                                 laneValue(p.lanes[0], 0, beat, 120.0f, 0.0f), 0.0f,
                                 laneValue(p.lanes[2], 2, beat, 120.0f, 0.0f) };
    EXPECT_EQ(expected[15], 1.0f);
    EXPECT_GT(expected[17], 0.0f);
    EXPECT_LT(expected[17], 1.0f);

    for (const ModSource s : allChoices<ModSource>())
    {
        Patch routed = p;
        routed.addRoute(s, modDest::pan, -0.5f);  // pan is unclamped: it shows the route sum itself
        auto v = prepared();
        updateModulation(*v, routed, 120.0f, beat, wheel);
        EXPECT_NEAR(VoiceProbe::destValue(*v)[modDest::pan], -0.5f * expected[s], 1e-6f) << "source " << s;
    }
}

TEST(Modulation, RoutesSumPerDestinationAndClamp)
{
    namespace S = modSource;
    namespace D = modDest;
    struct Case { const char* what; std::vector<ModRoute> routes; ModDest dest; float expected; };
    // The macro sources hold 1, 0.5, 0.25, 0; bases: A position 0.1, B position 0.4, A level 0.8, res 0.2.
    const Case cases[] = {
        { "two routes add", { { S::macro1, D::aPosition, 0.2f }, { S::macro2, D::aPosition, 0.4f } },
          D::aPosition, 0.5f },
        { "opposite amounts cancel", { { S::macro1, D::bPosition, 0.6f }, { S::macro1, D::bPosition, -0.6f } },
          D::bPosition, 0.4f },
        { "position floor", { { S::macro1, D::aPosition, -1.0f } }, D::aPosition, 0.0f },
        { "level ceiling 1.5", { { S::macro1, D::aLevel, 1.0f } }, D::aLevel, 1.5f },
        { "resonance ceiling 0.98", { { S::macro1, D::resonance, 1.0f } }, D::resonance, 0.98f },
        { "volume floor 0", { { S::macro1, D::volume, -1.0f }, { S::macro2, D::volume, -1.0f } }, D::volume, 0.0f },
        { "volume ceiling 2", { { S::macro1, D::volume, 1.0f }, { S::macro1, D::volume, 1.0f } }, D::volume, 2.0f },
        { "pitch 24 semitones per unit", { { S::macro2, D::aPitch, 1.0f } }, D::aPitch, 12.0f },
        { "fine adds half a semitone to A", { { S::macro1, D::fine, 1.0f }, { S::macro3, D::bPitch, 1.0f } },
          D::aPitch, 0.5f },
        { "fine adds half a semitone to B", { { S::macro1, D::fine, 1.0f }, { S::macro3, D::bPitch, 1.0f } },
          D::bPitch, 6.5f },
        { "pan unclamped", { { S::macro1, D::pan, 1.0f }, { S::macro1, D::pan, 1.0f } }, D::pan, 2.0f },
        { "zero source adds nothing", { { S::macro4, D::sub, 1.0f } }, D::sub, 0.0f },
    };
    // Worked: macro3 (0.25) to bPitch at 1 gives 0.25 × 24 = 6 semitones, and fine from macro1
    // adds 0.5, so B reads 6.5 while A reads only the 0.5. Two volume routes of 1 raise the base 1
    // to 3, clamped to 2. Routes of −1 from macro1 and macro2 give 1 − 1 − 0.5 = −0.5, clamped to
    // 0.
    for (const auto& c : cases)
    {
        Patch p = macroPatch();
        p.oscA.pos = 0.1f;
        p.oscB.pos = 0.4f;
        // Only the case's own routes may act.
        p.routes.clear();
        for (const ModRoute& route : c.routes)
            p.routes.push_back(route);
        auto v = makeVoice();
        updateModulation(*v, p, 120.0f, 0.0, 0.0f);
        EXPECT_FLOAT_EQ(VoiceProbe::destValue(*v)[c.dest], c.expected) << c.what;
    }
}

// Each clamped destination a hundredth inside and a hundredth outside each of its bounds.
TEST(Modulation, EveryDestinationClampOnBothSidesOfBothBounds)
{
    namespace D = modDest;
    struct Case { ModDest dest; float base, lo, hi; };
    const Case cases[] = {
        { D::aPosition, 0.3f, 0.0f, 1.0f }, { D::aWarp, 0.2f, 0.0f, 1.0f },    { D::aLevel, 0.8f, 0.0f, 1.5f },
        { D::bPosition, 0.6f, 0.0f, 1.0f }, { D::bWarp, 0.1f, 0.0f, 1.0f },    { D::bLevel, 0.5f, 0.0f, 1.5f },
        { D::sub, 0.25f, 0.0f, 1.0f },      { D::noise, 0.125f, 0.0f, 1.0f },  { D::resonance, 0.4f, 0.0f, 0.98f },
        { D::drive, 0.3f, 0.0f, 1.0f },     { D::volume, 1.0f, 0.0f, 2.0f },
    };
    for (const auto& c : cases)
        for (float target : { c.lo - 0.01f, c.lo + 0.01f, c.hi - 0.01f, c.hi + 0.01f })
        {
            Patch p = basePatch();
            // Chosen so base + amount lands on the target. For example, aLevel with base 0.8 aimed
            // at 1.51 uses 0.71 and must clamp to 1.5.
            const float amount = target - c.base;
            p.addRoute(modSource::macro1, c.dest, amount);  // macro 1 holds 1
            auto v = makeVoice();
            updateModulation(*v, p, 120.0f, 0.0, 0.0f);
            const float sum = c.base + amount;
            // The expectation is rebuilt from base + amount instead of target, since subtracting
            // and adding back in float need not return target exactly.
            EXPECT_FLOAT_EQ(VoiceProbe::destValue(*v)[c.dest], sum > c.hi ? c.hi : sum < c.lo ? c.lo : sum)
                << "destination " << c.dest << " towards " << target;
        }
}

TEST(Modulation, CutoffFollowsKeyEnvelopeAndRoutesWithinBounds)
{
    struct Case { const char* what; float rate, cutoff, keytrack, frequency, fenvAmt, env2, route, expected; };
    // Worked: cutoff 1000 with keytrack 1 at 523.2 Hz gives 1000 × (523.2 / 261.6) = 2000. A
    // filter envelope of 0.5 with env2 at 1 gives 3 octaves, 6 per unit. A macro1 route of 0.2
    // gives 1 octave, 5 per unit. The result is held within 20 Hz..0.45 × sample rate, which is
    // 19845 at 44.1 kHz.
    const Case cases[] = {
        { "plain", 48000.0f, 1000.0f, 0.4f, 261.6f, 0.0f, 0.0f, 0.0f, 1000.0f },
        { "full key tracking an octave up", 48000.0f, 1000.0f, 1.0f, 523.2f, 0.0f, 0.0f, 0.0f, 2000.0f },
        { "frequency below 20 Hz counts as 20", 48000.0f, 1000.0f, 1.0f, 5.0f, 0.0f, 0.0f, 0.0f, 1000.0f * 20.0f / 261.6f },
        { "filter envelope 3 octaves", 48000.0f, 1000.0f, 0.0f, 440.0f, 0.5f, 1.0f, 0.0f, 8000.0f },
        { "negative filter envelope", 48000.0f, 8000.0f, 0.0f, 440.0f, -1.0f, 0.5f, 0.0f, 1000.0f },
        { "route 1 octave", 48000.0f, 1000.0f, 0.0f, 440.0f, 0.0f, 0.0f, 0.2f, 2000.0f },
        { "top at 44.1 kHz", 44100.0f, 16000.0f, 0.4f, 440.0f, 0.0f, 0.0f, 1.0f, 19845.0f },
        { "top at 48 kHz", 48000.0f, 16000.0f, 1.0f, 4000.0f, 1.0f, 1.0f, 0.0f, 21600.0f },
        { "floor 20 Hz", 48000.0f, 20.0f, 0.0f, 440.0f, 0.0f, 0.0f, -1.0f, 20.0f },
        { "just below the top", 44100.0f, 19800.0f, 0.0f, 440.0f, 0.0f, 0.0f, 0.0f, 19800.0f },
        { "just above the top", 44100.0f, 19900.0f, 0.0f, 440.0f, 0.0f, 0.0f, 0.0f, 0.45f * 44100.0f },
        { "just above the floor", 48000.0f, 20.1f, 0.0f, 440.0f, 0.0f, 0.0f, 0.0f, 20.1f },
        { "just below the floor", 48000.0f, 19.9f, 0.0f, 440.0f, 0.0f, 0.0f, 0.0f, 20.0f },
        { "frequency just above 20 Hz", 48000.0f, 1000.0f, 1.0f, 20.5f, 0.0f, 0.0f, 0.0f, 1000.0f * 20.5f / 261.6f },
        { "frequency just below 20 Hz", 48000.0f, 1000.0f, 1.0f, 19.5f, 0.0f, 0.0f, 0.0f, 1000.0f * 20.0f / 261.6f },
    };
    for (const auto& c : cases)
    {
        Patch p = macroPatch();
        p.cutoff = c.cutoff;
        p.keytrack = c.keytrack;
        p.fenvAmt = c.fenvAmt;
        p.addRoute(modSource::macro1, modDest::cutoff, c.route);
        auto v = makeVoice(c.rate);
        VoiceProbe::frequency(*v) = c.frequency;
        // Envelope index 1 is the one the filter envelope amount scales here.
        EnvelopeProbe::seedValue(envelopeOf(*v, 1), c.env2);
        updateModulation(*v, p, 120.0f, 0.0, 0.0f);
        // Relative tolerance, since the expected values range from 20 Hz to 21.6 kHz.
        EXPECT_NEAR(VoiceProbe::destValue(*v)[modDest::cutoff], c.expected, c.expected * 2e-6f) << c.what;
        // The coefficient is tan(π · cutoff / sample rate), taken from the clamped cutoff.
        EXPECT_FLOAT_EQ(VoiceProbe::filterCoef(*v),
                        std::tan(VoiceProbe::destValue(*v)[modDest::cutoff] * 3.14159274f / c.rate))
            << c.what;
    }
}

TEST(Modulation, LfoRateFromTempoOrHertz)
{
    struct Case { bool sync; float beats, rate, bpm, hertz; };
    // Synced, the rate is bpm / 60 / beats, with beats floored at 0.03. Unsynced, it is the rate
    // in Hz. After one tick from phase 0 the phase equals that rate × 16 / sample rate: 120 bpm at
    // 1 beat gives 2 Hz and a phase of 2 × 16 / 48000.
    const Case cases[] = {
        { true, 1.0f, 7.0f, 120.0f, 2.0f },
        { true, 4.0f, 7.0f, 90.0f, 0.375f },
        { true, 0.01f, 7.0f, 120.0f, 2.0f / 0.03f },  // below 0.03 beats counts as 0.03
        { true, 0.029f, 7.0f, 120.0f, 2.0f / 0.03f },
        { true, 0.031f, 7.0f, 120.0f, 2.0f / 0.031f },
        { true, 0.0f, 7.0f, 180.0f, 3.0f / 0.03f },
        { false, 1.0f, 7.0f, 120.0f, 7.0f },
    };
    // One LFO through every case: each new tempo or setting is heard at the next tick.
    auto v = makeVoice();
    for (const auto& c : cases)
    {
        LfoSettings s;
        s.sync = c.sync;
        s.beats = c.beats;
        s.rate = c.rate;
        LfoProbe::phase(lfoOf(*v, 2)) = 0.0f;
        lfoValue(*v, s, 2, c.bpm, 0.0);
        EXPECT_FLOAT_EQ(LfoProbe::phase(lfoOf(*v, 2)), c.hertz * 16.0f / 48000.0f)
            << c.bpm << " bpm, " << c.beats << " beats";
    }

    // Crossing the end of a cycle keeps only the fraction.
    LfoSettings s = stillLfo(LfoShape::sine);
    // 300 × 16 / 48000 = 0.1 per tick, so 0.95 reaches 1.05 and wraps to 0.05.
    s.rate = 300.0f;
    LfoProbe::phase(lfoOf(*v, 0)) = 0.95f;
    lfoValue(*v, s, 0, 120.0f, 0.0);
    EXPECT_NEAR(LfoProbe::phase(lfoOf(*v, 0)), 0.05f, 1e-6f);
}

TEST(Modulation, DeterministicShapesAtKnownPhases)
{
    struct Case { LfoShape shape; float phase, expected; };
    // Sine is sin(2π p). Triangle is 1 at 0, 0 at a quarter and −1 at a half. Saw falls from 1 by
    // 2 per cycle, so 0.75 gives −0.5. Square is 1 below 0.5 and −1 from 0.5.
    const Case cases[] = {
        { LfoShape::sine, 0.0f, 0.0f }, { LfoShape::sine, 0.25f, 1.0f }, { LfoShape::sine, 0.75f, -1.0f },
        { LfoShape::triangle, 0.0f, 1.0f }, { LfoShape::triangle, 0.25f, 0.0f }, { LfoShape::triangle, 0.5f, -1.0f },
        { LfoShape::saw, 0.0f, 1.0f }, { LfoShape::saw, 0.5f, 0.0f }, { LfoShape::saw, 0.75f, -0.5f },
        { LfoShape::square, 0.0f, 1.0f }, { LfoShape::square, 0.4999f, 1.0f }, { LfoShape::square, 0.5f, -1.0f },
        { LfoShape::square, 0.99f, -1.0f },
        { LfoShape::square, 1.0f, 1.0f },  // a full cycle wraps to phase 0
    };
    for (const auto& c : cases)
    {
        auto v = makeVoice();
        LfoProbe::phase(lfoOf(*v, 1)) = c.phase;
        const float out = lfoValue(*v, stillLfo(c.shape), 1, 120.0f, 0.0);
        // Square values are exactly ±1, so no tolerance is needed.
        if (c.shape == LfoShape::square)
            EXPECT_EQ(out, c.expected) << "shape " << c.shape << " phase " << c.phase;
        else
            EXPECT_NEAR(out, c.expected, 1e-6f) << "shape " << c.shape << " phase " << c.phase;
    }
}

TEST(Modulation, SmoothingFollowsTheRawOutput)
{
    struct Case { LfoShape shape; float smooth, start, expected; };
    // Each tick moves the smoothed value by (1 − 0.98 × smooth) of its gap to the raw output:
    // smooth 0.5 closes 51 % of the gap and smooth 1 only 2 %. Smooth 0 bypasses the filter and
    // leaves its state as it was.
    const Case cases[] = {
        { LfoShape::sine, 0.5f, 0.8f, 0.8f - 0.51f * 0.8f },  // the sine gives 0 at phase 0, then smoothing applies
        { LfoShape::square, 1.0f, 0.0f, 1.0f - 0.98f },       // smooth 1 moves 2 % of the way per tick
        { LfoShape::square, 0.001f, 0.5f, 0.5f + (1.0f - 0.98f * 0.001f) * 0.5f },  // the least smoothing
        { LfoShape::square, 0.0f, 0.5f, 1.0f },               // no smoothing: raw output, state untouched
    };
    for (const auto& c : cases)
    {
        LfoSettings s = stillLfo(c.shape);
        s.smooth = c.smooth;
        auto v = makeVoice();
        LfoProbe::smoothed(lfoOf(*v, 3)) = c.start;
        EXPECT_FLOAT_EQ(lfoValue(*v, s, 3, 120.0f, 0.0), c.expected) << "shape " << c.shape;
        EXPECT_FLOAT_EQ(LfoProbe::smoothed(lfoOf(*v, 3)), c.smooth > 0.0f ? c.expected : c.start)
            << "shape " << c.shape;
    }
}

TEST(Modulation, RandomShapesDrawOnlyAtANewCycle)
{
    LfoSettings s = stillLfo(LfoShape::sampleHold);
    s.rate = 750.0f;  // a quarter cycle per tick
    auto v = makeVoice();

    // After a retriggered note the held value is 0 for the first cycle and nothing is drawn.
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(lfoValue(*v, s, 0, 120.0f, 0.0), 0.0f);
    // Three quarter-cycle ticks reach phase 0.75 without wrapping, so the random state still holds
    // the fresh voice's value.
    EXPECT_EQ(VoiceProbe::rngState(*v), 0x92D68CA2u);

    // The fourth tick wraps to phase 0 and draws once. The held value is 2u − 1 for the next unit
    // draw u, and the voice's state must end exactly where one nextUnit leaves it.
    uint32_t rng = VoiceProbe::rngState(*v);
    const float drawn = 2.0f * nextUnit(rng) - 1.0f;
    EXPECT_EQ(lfoValue(*v, s, 0, 120.0f, 0.0), drawn);
    EXPECT_EQ(VoiceProbe::rngState(*v), rng);

    // "Mjuk" glides from the previous held value to a new one with a raised cosine.
    s.shape = LfoShape::glide;
    // 0.9 + 0.25 crosses the cycle end to 0.15. The tick therefore moves the held 0.6 into
    // previous, draws a new held value, and blends between them with 0.5 − 0.5 cos(π p) at the new
    // phase.
    LfoProbe::phase(lfoOf(*v, 1)) = 0.9f;
    LfoProbe::held(lfoOf(*v, 1)) = 0.6f;
    const float next = 2.0f * nextUnit(rng) - 1.0f;
    const float out = lfoValue(*v, s, 1, 120.0f, 0.0);
    const float p = LfoProbe::phase(lfoOf(*v, 1));
    EXPECT_EQ(LfoProbe::previous(lfoOf(*v, 1)), 0.6f);
    EXPECT_EQ(LfoProbe::held(lfoOf(*v, 1)), next);
    EXPECT_NEAR(out, 0.6f + (next - 0.6f) * (0.5f - 0.5f * std::cos(3.14159274f * p)), 1e-6f);
}

TEST(Modulation, BouncingBallStartsAtRestAndStaysInRange)
{
    LfoSettings s = stillLfo(LfoShape::bounce);
    s.rate = 1.0f;
    auto v = makeVoice();
    const float first = lfoValue(*v, s, 0, 120.0f, 0.0);
    const float dt = 16.0f / 48000.0f;
    // From height 1 at rest, one tick subtracts 30 dt from the speed and then moves by speed × dt.
    // That leaves height 1 − 30 dt² and an output of 2h − 1.
    EXPECT_FLOAT_EQ(first, 2.0f * (1.0f - 30.0f * dt * dt) - 1.0f);

    float lowest = first;
    // 3000 ticks of 16 samples make one second at 48 kHz, so at rate 1 this covers three cycles.
    for (int t = 0; t < 3 * 3000; ++t)
    {
        const float out = lfoValue(*v, s, 0, 120.0f, 0.0);
        ASSERT_GE(out, -1.0f);
        ASSERT_LE(out, 1.0f);
        lowest = std::min(lowest, out);
    }
    EXPECT_LT(lowest, -0.9f);  // the ball reaches the floor

    // Three cycles against the ball written out: falling under gravity 30 r^2, bouncing back with
    // 0.72 of its speed, dropped again from height 1 at every new cycle.
    s.rate = 2.5f;
    auto ball = makeVoice();
    float phase = 0.0f, height = 1.0f, velocity = 0.0f;
    int bounces = 0;
    for (int t = 0; t < 3 * 1200; ++t)
    {
        phase += s.rate * 16.0f / 48000.0f;
        if (phase >= 1.0f)
        {
            phase -= std::floor(phase);
            height = 1.0f;
            velocity = 0.0f;
        }
        velocity -= s.rate * 30.0f * s.rate * dt;
        height += velocity * dt;
        if (height < 0.0f)
        {
            height = -height;
            velocity = -velocity * 0.72f;
            ++bounces;
        }
        ASSERT_NEAR(lfoValue(*ball, s, 0, 120.0f, 0.0), 2.0f * height - 1.0f, 1e-4f) << "tick " << t;
    }
    EXPECT_GT(bounces, 6);
}

TEST(Modulation, ChaosTakesTheLorenzStepOrEqualSubStepsUnderTheLargest)
{
    // Step l = rate x 0.0008 x 16 x 48000 / sample rate, one per tick up to 0.024; above, the
    // fewest equal sub-steps of at most 0.012.
    struct Case { float rate, sampleRate; int subSteps; float step; };
    // Worked: rate 1 at 48 kHz gives 0.0008 × 16 = 0.0128, one step. Rate 1.88 gives 0.024064,
    // just over 0.024, so 0.024064 / 0.012 ≈ 2.005 rounds up to 3 sub-steps. Rate 2.82 gives
    // 3.008, so 4 sub-steps. Rate 30 gives 0.384, exactly 32 sub-steps of 0.012.
    const Case cases[] = {
        { 1.0f, 48000.0f, 1, 0.0128f },
        { 1.8f, 48000.0f, 1, 1.8f * 0.0008f * 16.0f },
        { 1.8f, 96000.0f, 1, 1.8f * 0.0008f * 16.0f * 0.5f },
        { 1.87f, 48000.0f, 1, 1.87f * 0.0008f * 16.0f },  // just under the largest single step
        { 1.88f, 48000.0f, 3, 1.88f * 0.0008f * 16.0f / 3.0f },  // just over it
        { 2.0f, 48000.0f, 3, 0.0256f / 3.0f },
        { 2.8f, 48000.0f, 3, 2.8f * 0.0008f * 16.0f / 3.0f },  // sub-steps just under 0.012
        { 2.82f, 48000.0f, 4, 2.82f * 0.0008f * 16.0f / 4.0f },  // three would be just over
        { 30.0f, 48000.0f, 32, 0.012f },
        { 30.0f, 44100.0f, 35, 30.0f * 0.0008f * 16.0f * 48000.0f / 44100.0f / 35.0f },
        { 1.0f, 22050.0f, 3, 0.0008f * 16.0f * 48000.0f / 22050.0f / 3.0f },
    };
    for (const auto& c : cases)
    {
        LfoSettings s = stillLfo(LfoShape::chaos);
        s.rate = c.rate;
        auto v = makeVoice(c.sampleRate);
        float x = 2.0f, y = 1.0f, z = 20.0f;  // LFO 2's start values
        // Chaos amplifies rounding differences in the step, so compare the first ticks only.
        for (int t = 0; t < 20; ++t)
        {
            for (int k = 0; k < c.subSteps; ++k)
                lorenzStep(c.step, x, y, z);
            const float out = lfoValue(*v, s, 1, 120.0f, 0.0);
            // Relative plus absolute tolerance, so values near zero are not held to a purely
            // relative bound.
            ASSERT_NEAR(LfoProbe::chaosX(lfoOf(*v, 1)), x, std::fabs(x) * 1e-4f + 1e-4f) << c.rate << " Hz, tick " << t;
            ASSERT_NEAR(LfoProbe::chaosZ(lfoOf(*v, 1)), z, std::fabs(z) * 1e-4f + 1e-4f) << c.rate << " Hz, tick " << t;
            // Output is compared with the LFO's own x, so this checks only the mapping: x / 20
            // clamped to ±1.
            ASSERT_EQ(out, std::fmin(std::fmax(LfoProbe::chaosX(lfoOf(*v, 1)) / 20.0f, -1.0f), 1.0f));
        }
    }

    // The output is x / 20 within -1..1: a still attractor (rate 0) just inside and just outside.
    for (float x : { -20.2f, -19.8f, 19.8f, 20.2f })
    {
        // ±20.2 fall outside and clamp to ±1, while ±19.8 pass through as ±0.99.
        auto still = makeVoice();
        LfoProbe::chaosX(lfoOf(*still, 0)) = x;
        EXPECT_EQ(lfoValue(*still, stillLfo(LfoShape::chaos), 0, 120.0f, 0.0),
                  std::fmin(std::fmax(x / 20.0f, -1.0f), 1.0f)) << x;
    }

    // Under the largest step the iteration is bit for bit the Euler step, for a long stretch.
    LfoSettings s = stillLfo(LfoShape::chaos);
    s.rate = 1.8f;
    auto v = makeVoice();
    // LFO 3 starts from x 4. LFO 1 starts from 2 and LFO 2 from 3, as the other checks show.
    float x = 4.0f, y = 1.0f, z = 20.0f;
    for (int t = 0; t < 30000; ++t)
    {
        // Exact equality over 30000 ticks: chaos would turn any one-ulp difference in the step
        // into a visible drift.
        lorenzStep(1.8f * 0.0008f * 16.0f * 48000.0f / 48000.0f, x, y, z);
        lfoValue(*v, s, 3, 120.0f, 0.0);
        ASSERT_EQ(LfoProbe::chaosX(lfoOf(*v, 3)), x) << "tick " << t;
        ASSERT_EQ(LfoProbe::chaosY(lfoOf(*v, 3)), y) << "tick " << t;
        ASSERT_EQ(LfoProbe::chaosZ(lfoOf(*v, 3)), z) << "tick " << t;
    }
}

// Above the largest step the rate still sets the speed of the chaos, the same at every sample
// rate: the output changes sign more often as the rate rises, by the same count per second
// (within 10 %) at 44.1, 48 and 96 kHz.
TEST(Modulation, ChaosSpeedFollowsTheRateAtEverySampleRate)
{
    // Counts zero crossings of the output over 60 simulated seconds, which is 60 × sample rate /
    // 16 ticks.
    auto signChangesPerSecond = [](float rate, float sampleRate) {
        LfoSettings s = stillLfo(LfoShape::chaos);
        s.rate = rate;
        auto v = makeVoice(sampleRate);
        const double seconds = 60.0;
        const int ticks = static_cast<int>(seconds * sampleRate / 16.0f);
        int changes = 0;
        float previous = lfoValue(*v, s, 0, 120.0f, 0.0);
        for (int t = 1; t < ticks; ++t)
        {
            const float out = lfoValue(*v, s, 0, 120.0f, 0.0);
            changes += (out < 0.0f) != (previous < 0.0f);
            previous = out;
        }
        return changes / seconds;
    };
    double slower = 0.0;
    for (const float rate : { 2.0f, 5.0f, 10.0f, 20.0f, 30.0f })
    {
        const double at48 = signChangesPerSecond(rate, 48000.0f);
        // At 48 kHz each rate must give more than 1.3 times the crossings of the previous rate.
        // 44.1 and 96 kHz must agree with 48 kHz within 10 %.
        EXPECT_GT(at48, slower * 1.3) << rate << " Hz";
        for (const float sampleRate : { 44100.0f, 96000.0f })
            EXPECT_NEAR(signChangesPerSecond(rate, sampleRate) / at48, 1.0, 0.1) << rate << " Hz at " << sampleRate;
        slower = at48;
    }
}

TEST(Modulation, ChaosStaysFiniteAtEveryRate)
{
    struct Case { const char* what; bool sync; float rate, beats, bpm, sampleRate; };
    const Case cases[] = {
        { "30 Hz", false, 30.0f, 1.0f, 120.0f, 48000.0f },
        { "30 Hz at 22.05 kHz", false, 30.0f, 1.0f, 120.0f, 22050.0f },
        { "2 Hz", false, 2.0f, 1.0f, 120.0f, 44100.0f },
        { "0.03 beats at 200 bpm", true, 2.0f, 0.03f, 200.0f, 48000.0f },
        { "0.25 beats at 180 bpm", true, 2.0f, 0.25f, 180.0f, 44100.0f },
    };
    for (const auto& c : cases)
    {
        LfoSettings s;
        s.shape = LfoShape::chaos;
        s.sync = c.sync;
        s.rate = c.rate;
        s.beats = c.beats;
        auto v = makeVoice(c.sampleRate);
        const int ticksPerMinute = static_cast<int>(c.sampleRate * 60.0f / 16.0f);
        // All four LFOs run with the same settings, each from its own start state, for one minute
        // of ticks.
        for (int t = 0; t < ticksPerMinute; ++t)
        {
            for (int n = 0; n < 4; ++n)
            {
                const float out = lfoValue(*v, s, n, c.bpm, 0.0);
                ASSERT_TRUE(out >= -1.0f && out <= 1.0f) << c.what << ", tick " << t;
                const Lfo& lfo = lfoOf(*v, n);
                ASSERT_TRUE(std::isfinite(LfoProbe::chaosX(lfo)) && std::isfinite(LfoProbe::chaosY(lfo))
                            && std::isfinite(LfoProbe::chaosZ(lfo)))
                    << c.what << ", tick " << t;
                ASSERT_LT(std::fabs(LfoProbe::chaosZ(lfo)), 100.0f) << c.what << ", tick " << t;
            }
        }
    }

    // A state that has left its bound restarts from the start values.
    LfoSettings s = stillLfo(LfoShape::chaos);
    s.rate = 1.0f;
    for (float bad : { NAN, INFINITY, 1e30f })
    {
        auto v = makeVoice();
        LfoProbe::chaosX(lfoOf(*v, 2)) = bad;
        // The restarted LFO 2 sits at (3, 1, 20), and the output is that x over 20, with no step
        // taken on the tick that resets.
        EXPECT_EQ(lfoValue(*v, s, 2, 120.0f, 0.0), 3.0f / 20.0f);
        EXPECT_EQ(LfoProbe::chaosX(lfoOf(*v, 2)), 3.0f);
        EXPECT_EQ(LfoProbe::chaosY(lfoOf(*v, 2)), 1.0f);
        EXPECT_EQ(LfoProbe::chaosZ(lfoOf(*v, 2)), 20.0f);
    }
}

TEST(Modulation, EuclideanShapeFiresOnPatternSteps)
{
    struct Case { int hits, steps; std::vector<int> expected; };
    // Step q fires when q × hits mod steps < hits. For 3 in 8, steps 0, 3 and 6 give 0, 1 and 2.
    // For 7 in 8, step 1 gives 7, which is not below 7. Hits at or above steps fire on every step.
    const Case cases[] = {
        { 3, 8, { 0, 3, 6, 8, 11, 14 } },
        { 8, 8, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
        { 16, 8, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
        { 1, 4, { 0, 4 } },
        { 7, 8, { 0, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15 } },  // q 1: 7 rem 8 is not below 7
    };
    // Per-tick decay of a hit with a 0.12 s time constant. The tick that fires already applies one
    // decay.
    const float decay = std::exp(-16.0f / (48000.0f * 0.12f));
    for (const auto& c : cases)
    {
        LfoSettings s = stillLfo(LfoShape::euclid);
        s.euHits = c.hits;
        s.euSteps = c.steps;
        auto v = makeVoice();
        std::vector<int> fired;
        // Two cycles of steps. Each step spans 4 / steps beats, so one pattern fills four beats.
        for (int step = 0; step < 2 * c.steps; ++step)
        {
            // The first tick of a step fires a hit; later ticks of the same step only decay it.
            const double beat = step * 4.0 / c.steps;
            // held is cleared before each step, so a hit shows as output above −1 and a non-hit as
            // exactly −1.
            LfoProbe::held(lfoOf(*v, 0)) = 0.0f;
            const float out = lfoValue(*v, s, 0, 120.0f, beat);
            if (out > -1.0f)
            {
                EXPECT_FLOAT_EQ(out, 2.0f * decay - 1.0f);
                fired.push_back(step);
            }
            // A tick 0.01 beats later stays within the same step, so it must not fire again. Its
            // output is just the decayed held value.
            const float later = lfoValue(*v, s, 0, 120.0f, beat + 0.01);
            EXPECT_EQ(later, 2.0f * LfoProbe::held(lfoOf(*v, 0)) - 1.0f);
            EXPECT_LT(LfoProbe::held(lfoOf(*v, 0)), decay);
        }
        EXPECT_EQ(fired, c.expected) << c.hits << " in " << c.steps;
    }
}

// Sources that no route reads are left unevaluated as far as their state allows: the LFOs of
// every shape still advance (and draw) exactly as when a route reads them, so reading them later
// gives the same values.
TEST(Modulation, SourcesNoRouteReadsAdvanceAsWhenRead)
{
    Patch unread;
    const LfoShape shapes[] = { LfoShape::triangle, LfoShape::square, LfoShape::bounce, LfoShape::sine };
    for (int n = 0; n < 4; ++n)
    {
        unread.lfo[n].shape = shapes[n];
        unread.lfo[n].sync = false;
        unread.lfo[n].rate = 3.0f + static_cast<float>(n);
    }
    unread.lfo[3].smooth = 0.4f;
    Patch read = unread;
    // Routes with amount 0 make the sources read without moving any destination, so the
    // destinations of both voices must also agree.
    for (int n = 0; n < 4; ++n)
        read.addRoute(choiceAt<ModSource>(modSource::lfo1 + n), modDest::volume, 0.0f);  // read, but moving nothing
    for (int n = 0; n < 3; ++n)
        read.addRoute(choiceAt<ModSource>(modSource::lane1 + n), modDest::volume, 0.0f);

    const LfoShape drawingShapes[] = { LfoShape::sampleHold, LfoShape::glide, LfoShape::bounce, LfoShape::chaos };
    // The second set has shapes that draw from the voice's random state (sample-and-hold, glide)
    // or keep state between ticks. Equal RNG states then show that both voices drew the same
    // number of times.
    for (int shapeSet = 0; shapeSet < 2; ++shapeSet)
    {
        if (shapeSet == 1)
            for (Patch* p : { &unread, &read })
                for (int n = 0; n < 4; ++n)
                    p->lfo[n].shape = drawingShapes[n];
        auto quiet = makeVoice();
        auto heard = makeVoice();
        for (int t = 0; t < 500; ++t)
        {
            updateModulation(*quiet, unread, 120.0f, t * 0.01, 0.0f);
            updateModulation(*heard, read, 120.0f, t * 0.01, 0.0f);
        }
        EXPECT_EQ(VoiceProbe::rngState(*quiet), VoiceProbe::rngState(*heard));
        for (int n = 0; n < 4; ++n)
        {
            EXPECT_EQ(LfoProbe::phase(lfoOf(*quiet, n)), LfoProbe::phase(lfoOf(*heard, n))) << n;
            EXPECT_EQ(LfoProbe::held(lfoOf(*quiet, n)), LfoProbe::held(lfoOf(*heard, n))) << n;
            EXPECT_EQ(LfoProbe::smoothed(lfoOf(*quiet, n)), LfoProbe::smoothed(lfoOf(*heard, n))) << n;
            EXPECT_EQ(LfoProbe::bounceHeight(lfoOf(*quiet, n)), LfoProbe::bounceHeight(lfoOf(*heard, n))) << n;
            EXPECT_EQ(LfoProbe::chaosX(lfoOf(*quiet, n)), LfoProbe::chaosX(lfoOf(*heard, n))) << n;
            // One more read of each LFO at beat 5 must give the same value from the same state.
            EXPECT_EQ(lfoValue(*quiet, read.lfo[n], n, 120.0f, 5.0), lfoValue(*heard, read.lfo[n], n, 120.0f, 5.0))
                << n;
        }
        // Destination numbers below fine.
        for (int d = 0; d < modDest::fine; ++d)
            EXPECT_EQ(VoiceProbe::destValue(*quiet)[d], VoiceProbe::destValue(*heard)[d]) << d;
    }
}

// Far from beat 0, before or after it, the Euclidean shape still fires on the pattern steps of
// the absolute step number (the sanitizer build checks the conversions).
TEST(Modulation, EuclideanShapeKeepsItsPatternAtHugeBeatPositions)
{
    for (const double from : { 1e12, -1e12, 16777216.0, -123456789.0 })
        for (const int steps : { 8, 7, 16 })
        {
            LfoSettings s = stillLfo(LfoShape::euclid);
            s.euHits = 3;
            s.euSteps = steps;
            auto v = makeVoice();
            // Index of the first step at the start beat. floor keeps negative beats on the step
            // below.
            const long long first = static_cast<long long>(std::floor(from * steps / 4.0));
            for (long long k = first; k < first + 2 * steps; ++k)
            {
                // Kept non-negative, since % of a negative k gives a negative result in C++.
                const long long q = (k % steps + steps) % steps;
                const bool hit = q * 3 % steps < 3;
                LfoProbe::held(lfoOf(*v, 0)) = 0.0f;
                // The middle of step k, so rounding at the step's edges cannot move it to a
                // neighbour.
                const double beat = (static_cast<double>(k) + 0.5) * 4.0 / steps;
                EXPECT_EQ(lfoValue(*v, s, 0, 120.0f, beat) > -1.0f, hit) << "from " << from << ", step " << k;
            }
        }
}

// A new note starts the cycle of each LFO that retriggers over: phase 0, held level 0 and the
// ball dropped from the top. Every other value, and every value of the LFOs that run freely, stays.
TEST(Modulation, NoteStartRestartsTheLfosThatRetrigger)
{
    Patch p;
    const LfoShape shapes[] = { LfoShape::bounce, LfoShape::bounce, LfoShape::sampleHold, LfoShape::glide };
    for (int n = 0; n < 4; ++n)
    {
        p.lfo[n] = stillLfo(shapes[n]);
        p.lfo[n].rate = 7.0f;
        p.lfo[n].smooth = 0.5f;
        // LFOs 0 and 2 retrigger and 1 and 3 run freely, with one bounce of each kind.
        p.lfo[n].retrig = n % 2 == 0;
    }
    auto v = makeVoice();
    for (int t = 0; t < 500; ++t)
        updateModulation(*v, p, 120.0f, 0.0, 0.0f);
    // Copy of the whole voice before the note, to compare every LFO value afterwards.
    const auto before = std::make_unique<Voice>(*v);
    // The state before the note must differ from the restart values, or a missed reset would pass
    // unseen.
    ASSERT_NE(LfoProbe::phase(lfoOf(*before, 0)), 0.0f);
    ASSERT_NE(LfoProbe::bounceHeight(lfoOf(*before, 0)), 1.0f);
    ASSERT_NE(LfoProbe::held(lfoOf(*before, 2)), 0.0f);
    v->startNote(p, 60, 0.8f, 0.0f);

    for (int n = 0; n < 4; ++n)
    {
        const auto was = LfoProbe::values(lfoOf(*before, n));
        const auto is = LfoProbe::values(lfoOf(*v, n));
        for (size_t k = 0; k < is.size(); ++k)
        {
            const std::string name = is[k].name;
            // Only phase, held and the two bounce values restart, and only on LFOs that retrigger.
            // Smoothed and chaos values stay, as does every value of the free-running LFOs.
            const bool restarts = p.lfo[n].retrig && (name == "phase" || name == "held" || name == "bounceHeight"
                                                      || name == "bounceVelocity");
            const float start = name == "bounceHeight" ? 1.0f : 0.0f;
            EXPECT_EQ(is[k].value, restarts ? start : was[k].value) << "LFO " << n << " " << name;
        }
    }
}

TEST(Modulation, TickAllocatesNothing)
{
    Patch p = macroPatch();
    for (int i = 0; i < 16; ++i)
        p.addRoute(choiceAt<ModSource>(i % modSource::count), choiceAt<ModDest>(i), 0.1f);
    p.magi = 0.7f;
    const LfoShape shapes[] = { LfoShape::sampleHold, LfoShape::glide, LfoShape::bounce, LfoShape::chaos };
    for (int n = 0; n < 4; ++n)
        p.lfo[n].shape = shapes[n];
    auto v = makeVoice();
    // Counts allocations made while the scope lives, and 1000 ticks must make none.
    alloccount::Scope scope;
    for (int t = 0; t < 1000; ++t)
        updateModulation(*v, p, 120.0f, t * 0.01, 0.5f);
    EXPECT_EQ(scope.allocations(), 0u);
}
