// Random patches across the full parameter ranges, with every source routed to every
// destination: whatever the settings, the engine's output stays finite and every voice's running
// state stays finite and inside the ranges its stages keep it in.
#include "FilterStateProbe.h"
#include "OscillatorStateProbe.h"
#include "PatchGenerator.h"
#include "Denormals.h"
#include "LfoProbe.h"
#include "SynthEngineProbe.h"
#include "WavetableBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <random>
#include <vector>

namespace
{
// Built on the first call and shared by every engine the tests prepare, so the bank is constructed
// once per run.
const WavetableBank& bank()
{
    static const WavetableBank b = buildWavetableBank();
    return b;
}

// All randomness goes through this one generator, so a fixed seed replays the same patches in the
// same order; each call builds a fresh distribution, and only the generator's state carries
// between draws.
struct Draw
{
    std::mt19937 rng;
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    // Heads or tails, each with even odds.
    bool coin() { return integer(0, 1) == 1; }
    // Ends of a range are where things break: pick them often.
    float edgy(float lo, float hi)
    {
        // One draw in six gives lo, one gives hi, and the other four fall uniformly in [lo, hi).
        const int k = integer(0, 5);
        return k == 0 ? lo : k == 1 ? hi : uniform(lo, hi);
    }
};

void randomOsc(Draw& d, OscSettings& o)
{
    // Any index from 0 to count - 1, so every choice of the enum is equally likely.
    o.table = choiceAt<BankTable>(d.integer(0, choiceCount<BankTable> - 1));
    o.pos = d.edgy(0, 1);
    o.warp = choiceAt<WarpMode>(d.integer(0, choiceCount<WarpMode> - 1));
    o.warpAmt = d.edgy(0, 1);
    o.oct = d.integer(-3, 3);
    // Whole semitones only, stored as a float.
    o.semi = static_cast<float>(d.integer(-24, 24));
    o.fine = d.edgy(-100, 100);
    o.level = d.edgy(0, 1);
    // Up to 8, matching the eight phases per oscillator that voiceStateProblem checks.
    o.uni = d.integer(1, 8);
    o.detune = d.edgy(0, 1);
    o.blend = d.edgy(0, 1);
    o.width = d.edgy(0, 1);
    // On three times in four.
    o.on = d.integer(0, 3) != 0;
}

Patch randomPatch(Draw& d)
{
    // Nine note lengths, indexed 0..8 at the LFO loop, and six echo times, indexed 0..5 for the
    // delay; each index range must match its array's size.
    static const float beats[] = { 0.25f, 0.5f, 1, 2, 4, 8, 16, 32, 64 };
    static const float echo[] = { 0.25f, 0.5f, 0.75f, 1, 1.5f, 2 };
    Patch p;
    randomOsc(d, p.oscA);
    randomOsc(d, p.oscB);
    p.sub = d.edgy(0, 1);
    p.noise = d.edgy(0, 1);
    p.filterType = choiceAt<FilterType>(d.integer(0, choiceCount<FilterType> - 1));
    p.cutoff = d.edgy(20, 16000);
    p.res = d.edgy(0, 0.98f);
    p.drive = d.edgy(0, 1);
    p.keytrack = d.edgy(0, 1);
    p.fenvAmt = d.edgy(-1, 1);
    // The filter is on five times in six.
    p.filterOn = d.integer(0, 5) != 0;
    for (auto& e : p.env)
        e = EnvSettings{ d.edgy(0.001f, 5), d.edgy(0.005f, 5), d.edgy(0, 1), d.edgy(0.005f, 5) };
    for (auto& l : p.lfo)
    {
        l.shape = choiceAt<LfoShape>(d.integer(0, choiceCount<LfoShape> - 1));
        l.rate = d.edgy(0.02f, 30);
        l.sync = d.coin();
        l.beats = beats[d.integer(0, 8)];
        l.retrig = d.coin();
        l.smooth = d.edgy(0, 1);
        l.euHits = d.integer(1, 16);
        // Hits and steps are drawn independently, so hits can exceed steps.
        l.euSteps = d.integer(1, 16);
    }
    for (auto& m : p.macros)
        m = d.edgy(0, 1);
    for (auto& l : p.lanes)
        l = LaneSettings{ d.coin(), d.integer(1, 32), d.integer(0, 32), d.integer(0, 31),
                          choiceAt<LaneRate>(d.integer(0, choiceCount<LaneRate> - 1)), d.edgy(0.01f, 1.5f) };
    p.magi = d.edgy(0, 1);
    // Mono one time in five.
    p.mono = d.integer(0, 4) == 0;
    p.glide = d.edgy(0, 0.5f);
    p.level = d.edgy(0, 1.5f);
    p.warmth = d.edgy(0, 1);
    p.dist = d.edgy(0, 1);
    p.chorus = d.edgy(0, 1);
    p.delayMix = d.edgy(0, 0.6f);
    p.delayFb = d.edgy(0, 0.65f);
    p.delayTime = echo[d.integer(0, 5)];
    p.revMix = d.edgy(0, 0.6f);
    p.revSize = d.edgy(0, 1);
    return p;
}

enum class Routing { none, allPlus, allMinus, randomSigns };

void addEveryRoute(Patch& p, Routing routing, Draw& d)
{
    // No routes, and no draws used, so the rest of the patch comes out the same as without
    // routing.
    if (routing == Routing::none)
        return;
    for (const ModSource s : allChoices<ModSource>())
        for (const ModDest dst : allChoices<ModDest>())
        {
            // Every route is at full depth; only randomSigns draws, one coin per source and
            // destination pair.
            const float amount = routing == Routing::allPlus ? 1.0f
                               : routing == Routing::allMinus ? -1.0f
                               : (d.coin() ? 1.0f : -1.0f);
            p.addRoute(s, dst, amount);
        }
}

// What is wrong with a voice's running state, or "" when nothing is: every value finite, the
// envelopes within 0..1, the LFO phases within 0..1, the destination values within their clamps,
// the chaos within its restart bound and the filter states within a bound their saturating
// inputs keep them in.
std::string voiceStateProblem(const Voice& v)
{
    using namespace modDest;
    const float* destValue = VoiceProbe::destValue(v);
    const float sampleRate = VoiceProbe::sampleRate(v);
    const Envelope* envelopes = VoiceProbe::envelopes(v);
    // Written as the negation of "inside" so that NaN, which fails every comparison, also counts
    // as outside.
    auto outside = [](float x, float lo, float hi) { return !(x >= lo && x <= hi); };
    for (int n = 0; n < 3; ++n)
        if (outside(envelopes[n].value(), 0.0f, 1.0f))
            return "envelope level " + std::to_string(envelopes[n].value());
    for (int n = 0; n < 4; ++n)
    {
        const Lfo& lfo = lfoOf(v, n);
        if (outside(LfoProbe::phase(lfo), 0.0f, 1.0f))
            return "lfoPhase " + std::to_string(LfoProbe::phase(lfo));
        for (float x : { LfoProbe::chaosX(lfo), LfoProbe::chaosY(lfo), LfoProbe::chaosZ(lfo) })
            if (outside(x, -1000.0f, 1000.0f))
                return "chaos " + std::to_string(x);
        for (float x : { LfoProbe::held(lfo), LfoProbe::previous(lfo), LfoProbe::smoothed(lfo) })
            if (outside(x, -1.0f, 1.0f))
                return "held LFO value " + std::to_string(x);
    }
    struct Range { int dest; float lo, hi; };
    // The cutoff's top is 0.45 times the rate, for example 21600 Hz at 48 kHz.
    const Range ranges[] = { { aPosition, 0, 1 }, { aWarp, 0, 1 }, { aLevel, 0, 1.5f }, { bPosition, 0, 1 },
                             { bWarp, 0, 1 }, { bLevel, 0, 1.5f }, { sub, 0, 1 }, { noise, 0, 1 },
                             { cutoff, 20, 0.45f * sampleRate }, { resonance, 0, 0.98f }, { drive, 0, 1 },
                             { volume, 0, 2 } };
    for (const Range& r : ranges)
        if (outside(destValue[r.dest], r.lo, r.hi))
            return "destination " + std::to_string(r.dest) + " at " + std::to_string(destValue[r.dest]);
    // Pitch, pan, coefficient, frequency and FM input have no clamp to test, only finiteness.
    for (float x : { destValue[aPitch], destValue[bPitch], destValue[pan], VoiceProbe::filterCoef(v),
                     VoiceProbe::frequency(v), fmSource(v) })
        if (!std::isfinite(x))
            return "modulated value not finite";
    for (int ch = 0; ch < 2; ++ch)
    {
        for (float x : filterStages(v)[ch])
            if (outside(x, -100.0f, 100.0f))
                return "filter state " + std::to_string(x);
        for (float x : { diodeDc(v)[ch], warmState1(v)[ch], warmState2(v)[ch] })
            if (outside(x, -100.0f, 100.0f))
                return "filter state " + std::to_string(x);
        for (float x : combLine(v)[ch])
            if (outside(x, -100.0f, 100.0f))
                return "comb line " + std::to_string(x);
    }
    for (int i = 0; i < 8; ++i)
        if (!std::isfinite(phasesA(v)[i]) || !std::isfinite(phasesB(v)[i]))
            return "oscillator phase not finite";
    // An empty string means the state passed; callers compare against "".
    return "";
}

// Plays a chord, a fast run and releases; returns what went wrong: an output sample that is not
// finite, or a voice state out of range after a block; "" when nothing did.
std::string playAndCheck(const Patch& p, float rate, float bpm)
{
    // A fresh engine for each case, so no voice state carries from one patch into the next.
    auto engine = std::make_unique<SynthEngine>();
    engine->prepare(rate, &bank());
    std::vector<float> l(256), r(256);
    // About 0.6 s of 256-sample blocks, rounded down: 26460 / 256 gives 103 at 44.1 kHz, 28800 /
    // 256 gives 112 at 48 kHz.
    const int blocks = static_cast<int>(rate * 0.6f) / 256;
    for (int b = 0; b < blocks; ++b)
    {
        // An eight-note chord from note 24 up to 101 in steps of 11, with velocities 127 down to
        // 64.
        if (b == 0)
            for (int n = 0; n < 8; ++n)
                engine->noteOn(p, 24 + n * 11, 127 - n * 9);
        // Every seventh block from block 3 adds a note, 20 plus (13 b mod 100), so always 20..119;
        // at b = 3 that is 59 at velocity 64. These notes continue after the release below.
        if (b % 7 == 3)
            engine->noteOn(p, 20 + (b * 13) % 100, 64);
        // Halfway through, every note number gets a note off.
        if (b == blocks / 2)
            for (int n = 0; n < 128; ++n)
                engine->noteOff(n);
        // The mod wheel steps through 0, 0.25, 0.5, 0.75 and 1.
        engine->setModWheel(static_cast<float>(b % 5) / 4.0f);
        // The block's start in beats: b x 256 samples / rate x bpm / 60, computed in double; block
        // 10 at 48 kHz and 120 bpm starts at about 0.107 beats.
        engine->renderBlock(p, bpm, b * 256.0 * bpm / 60.0 / rate, l.data(), r.data(), 256);
        for (int i = 0; i < 256; ++i)
            if (!std::isfinite(l[i]) || !std::isfinite(r[i]))
                return "output not finite in block " + std::to_string(b);
        // Every voice is checked after every block, idle ones included.
        for (int k = 0; k < SynthEngine::numVoices; ++k)
        {
            const std::string problem = voiceStateProblem(SynthEngineProbe::voice(*engine, k));
            if (!problem.empty())
                return "voice " + std::to_string(k) + ", block " + std::to_string(b) + ": " + problem;
        }
    }
    return "";
}
}

TEST(EngineStress, EveryPatchInRangeWithEveryRouteStaysFiniteAndInItsRanges)
{
    ScopedFlushDenormals ftz;
    // A fixed seed keeps the generated cases the same on every run.
    Draw d{ std::mt19937(20261216u) };
    const Routing routings[] = { Routing::none, Routing::allPlus, Routing::allMinus, Routing::randomSigns };
    // Three rates, four routings and four patches give 48 cases from one shared Draw, so each case
    // depends on the draws before it.
    for (float rate : { 44100.0f, 48000.0f, 96000.0f })
        for (Routing routing : routings)
            for (int k = 0; k < 4; ++k)
            {
                Patch p = randomPatch(d);
                addEveryRoute(p, routing, d);
                // The tempo is drawn after the routes, so it also depends on how many coins the
                // routing used.
                const float bpm = d.edgy(60.0f, 180.0f);
                EXPECT_EQ(playAndCheck(p, rate, bpm), "")
                    << "rate " << rate << " routing " << static_cast<int>(routing) << " case " << k;
            }
}

TEST(EngineStress, GeneratedSoundsStayFiniteAndInTheirRanges)
{
    ScopedFlushDenormals ftz;
    for (int category = 0; category < choiceCount<SoundCategory>; ++category)
        for (int seed : { 7, 7 + 31 * 61, 7 + 31 * 124 })
            EXPECT_EQ(playAndCheck(generatePatch(category, seed), 48000.0f, 126.0f), "") << category << "/" << seed;
}
