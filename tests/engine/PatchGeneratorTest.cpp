/*
 * Tests generatePatch by rebuilding its random stream outside it and running it backwards. Helpers
 * invert the seed-mixing step and xorshift32, so a test can choose the seed that puts a chosen
 * value at a chosen draw, or an all-zero stream. With that control, the tests pin pick, range and
 * chance rules at boundary draws, and how many draws each gate and route consumes. Hashing every
 * patch field with FNV-1a fixes the whole bank's output, and other tests check engine invariants
 * over the bank seeds and random category and seed pairs.
 */
#include "ChoicePrinting.h"
#include "PatchGenerator.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

namespace
{
namespace S = modSource;
namespace D = modDest;

// The categories' numbers, as generatePatch takes them, and two numbers outside them.
constexpr int bass = choiceIndex(SoundCategory::bass), lead = choiceIndex(SoundCategory::lead),
              pluck = choiceIndex(SoundCategory::pluck), pad = choiceIndex(SoundCategory::pad),
              sequence = choiceIndex(SoundCategory::sequence), stab = choiceIndex(SoundCategory::stab),
              machine = choiceIndex(SoundCategory::machine), clonk = choiceIndex(SoundCategory::clonk);
// Both values lie outside the category range, one on each side, and are used to reach the
// generator's fallback recipe.
constexpr int pastTheLast = choiceCount<SoundCategory>, beforeTheFirst = -1;

// These must equal the generator's seed-mixing multipliers, or every seed found below points at
// the wrong stream.
constexpr uint32_t categoryFactor = 906844735u;
constexpr uint32_t seedFactor = 776508287u;
constexpr int bankSeedsPerCategory = 125;

// The bank's seeds for k = 0..124 are 7, 38, 69, and so on up to 3851.
int bankSeed(int k) { return 7 + 31 * k; }

// Finds the multiplicative inverse of an odd a modulo 2^32 by Newton iteration. Four steps take
// the correct bits from 3 to 6, 12, 24 and then 48, which covers all 32 bits. An even a has no
// inverse, and the result is meaningless for it.
uint32_t inverseMod2p32(uint32_t a)
{
    uint32_t x = a;  // correct to 3 bits for odd a; each Newton step doubles that
    for (int i = 0; i < 4; ++i)
        x *= 2u - a * x;
    return x;
}

// The seed for which the category's mixed state equals `state`.
int seedForMixedState(int category, uint32_t state)
{
    // The mixed state is 12345 + category*categoryFactor - seed*seedFactor, wrapping modulo 2^32.
    // Solving for seed gives seed*seedFactor = 12345 + category*categoryFactor - state, which the
    // next line multiplies by the inverse.
    const uint32_t scaled = 12345u + static_cast<uint32_t>(category) * categoryFactor - state;
    return static_cast<int>(scaled * inverseMod2p32(seedFactor));
}

// Inverts y = x ^ (x << s) by fixed-point iteration. Each pass makes s more low bits correct, so
// 32/s + 1 passes always cover 32 bits; for s = 5 that is 7 passes.
uint32_t undoShiftLeft(uint32_t y, int s)
{
    uint32_t x = y;
    for (int i = 0; i < 32 / s + 1; ++i)
        x = y ^ (x << s);
    return x;
}

// Works the same as undoShiftLeft but from the high bits down, inverting y = x ^ (x >> s).
uint32_t undoShiftRight(uint32_t y, int s)
{
    uint32_t x = y;
    for (int i = 0; i < 32 / s + 1; ++i)
        x = y ^ (x >> s);
    return x;
}

// Undoes one xorshift32 step by applying the inverses in reverse order: the 5 shift first, then
// 17, then 13.
uint32_t xorshiftBack(uint32_t x)
{
    x = undoShiftLeft(x, 5);
    x = undoShiftRight(x, 17);
    return undoShiftLeft(x, 13);
}

// The generator's draws for a pair: four discarded steps, then unit values.
std::vector<float> drawStream(int category, int seed, int count)
{
    // Mirrors the mixing that seedForMixedState inverts; casting a negative seed to uint32_t wraps
    // it.
    uint32_t state = 12345u + static_cast<uint32_t>(category) * categoryFactor
                   - static_cast<uint32_t>(seed) * seedFactor;
    // The four discarded steps are why draw number 0 comes from the fifth state.
    for (int i = 0; i < 4; ++i)
        xorshift32(state);
    std::vector<float> draws;
    for (int i = 0; i < count; ++i)
        draws.push_back(nextUnit(state));
    return draws;
}

// The seed whose draw number `position` (from 0) has the low 24 bits `bits`.
int seedForDraw(int category, int position, uint32_t bits)
{
    // The state that yields the draw keeps `bits` in its low 24 bits. The draw is those bits over
    // 2^24, which the boundary test asserts, while the top byte is fixed. Walking back position +
    // 5 steps undoes the four discarded steps and the position + 1 steps that reach the draw.
    uint32_t state = 0x5A000000u | bits;
    for (int i = 0; i < position + 5; ++i)
        state = xorshiftBack(state);
    return seedForMixedState(category, state);
}

int pickIndex(float r, int n)
{
    // Mirrors the generator's pick. Truncation picks index floor(r*n) except when r*n is an exact
    // integer. For example r = 0.5 and n = 4 give 1.999999, so index 1. A draw of 0 gives
    // -0.000001, which truncates toward zero to index 0.
    return static_cast<int>(r * static_cast<float>(n) - 0.000001f);
}

float rangeValue(float r, float lo, float hi)
{
    // The span is rounded to float before scaling. For 0.2 to 0.6 that span is 0.40000004, and the
    // single-precision test depends on matching this.
    const float span = hi - lo;
    const float offset = r * span;
    return lo + offset;
}

class Fnv1a
{
public:
    // Feeds the four bytes of v, lowest first, through 64-bit FNV-1a: xor in the byte, then
    // multiply by the prime.
    void add(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
        {
            hash ^= (v >> (8 * i)) & 0xFFu;
            hash *= 0x100000001B3ull;
        }
    }
    void add(int v) { add(static_cast<uint32_t>(v)); }
    void add(bool v) { add(v ? 1u : 0u); }
    // A choice as its index.
    template <typename Choice, typename = std::enable_if_t<std::is_enum_v<Choice>>>
    void add(Choice v)
    {
        // The enable_if keeps this overload to enum types, so ints, bools and floats still pick
        // their own exact overloads.
        add(choiceIndex(v));
    }
    void add(float v)
    {
        uint32_t bits;
        // Hashing the bit pattern makes 0.0 and -0.0, or any two floats that differ in the last
        // bit, give different hashes.
        std::memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    uint64_t hash = 0xCBF29CE484222325ull;
};

void addOsc(Fnv1a& h, const OscSettings& o)
{
    h.add(o.table); h.add(o.pos); h.add(o.warp); h.add(o.warpAmt); h.add(o.oct);
    h.add(o.semi); h.add(o.fine); h.add(o.level); h.add(o.uni); h.add(o.detune);
    h.add(o.blend); h.add(o.width); h.add(o.on);
}

// Every field of a patch, in record order.
void addPatch(Fnv1a& h, const Patch& p)
{
    addOsc(h, p.oscA);
    addOsc(h, p.oscB);
    h.add(p.sub); h.add(p.noise); h.add(p.filterType); h.add(p.cutoff); h.add(p.res);
    h.add(p.drive); h.add(p.keytrack); h.add(p.fenvAmt); h.add(p.filterOn);
    for (const auto& e : p.env)
    {
        h.add(e.attack); h.add(e.decay); h.add(e.sustain); h.add(e.release);
    }
    for (const auto& l : p.lfo)
    {
        h.add(l.shape); h.add(l.rate); h.add(l.sync); h.add(l.beats); h.add(l.retrig);
        h.add(l.smooth); h.add(l.euHits); h.add(l.euSteps);
    }
    // Hashing the count first stops a patch with one more or one fewer route from colliding with a
    // shifted field sequence.
    h.add(static_cast<int>(p.routes.size()));
    for (const auto& r : p.routes)
    {
        h.add(r.source); h.add(r.destination); h.add(r.amount);
    }
    for (float m : p.macros)
        h.add(m);
    for (const auto& l : p.lanes)
    {
        h.add(l.on); h.add(l.steps); h.add(l.hits); h.add(l.rot); h.add(l.rate); h.add(l.decay);
    }
    h.add(p.magi); h.add(p.mono); h.add(p.glide); h.add(p.level); h.add(p.warmth);
    h.add(p.dist); h.add(p.chorus); h.add(p.delayMix); h.add(p.delayFb); h.add(p.delayTime);
    h.add(p.revMix); h.add(p.revSize);
}

uint64_t fingerprint(const Patch& p)
{
    Fnv1a h;
    addPatch(h, p);
    return h.hash;
}

bool hasRoute(const Patch& p, ModSource source, ModDest destination)
{
    return std::any_of(p.routes.begin(), p.routes.end(), [&](const ModRoute& r) {
        return r.source == source && r.destination == destination;
    });
}

bool hasSource(const Patch& p, ModSource source)
{
    return std::any_of(p.routes.begin(), p.routes.end(), [&](const ModRoute& r) { return r.source == source; });
}

using RouteList = std::vector<ModRoute>;

void expectRoutes(const Patch& p, const RouteList& expected)
{
    // ASSERT stops the test before indexing past the shorter list.
    ASSERT_EQ(p.routes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.routes[i].source, expected[i].source);
        EXPECT_EQ(p.routes[i].destination, expected[i].destination);
        // Amounts are compared exactly, so a value computed in a different order or precision
        // fails.
        EXPECT_EQ(p.routes[i].amount, expected[i].amount);
    }
}

// Lane and macro routes when every draw is 0.
const RouteList zeroTail = {
    { S::lane1, D::cutoff, 0.15f },  { S::lane2, D::cutoff, 0.1f },     { S::lane3, D::cutoff, 0.1f },
    { S::macro1, D::cutoff, 0.3f },  { S::macro2, D::aPosition, 0.3f }, { S::macro3, D::drive, 0.3f },
    { S::macro4, D::bPosition, 0.2f },
};

RouteList withZeroTail(RouteList head)
{
    head.insert(head.end(), zeroTail.begin(), zeroTail.end());
    return head;
}

} // namespace

// With the mixed state 0, xorshift32 stays at 0 forever, so every draw is 0. Picks then take their
// first entry, ranges their lower bound, and every chance passes.
TEST(PatchGenerator, ZeroStateTakesFirstEntriesLowerBoundsAndTrueChances)
{
    struct Case
    {
        int category;
        BankTable table;
        float cutoff;
        float level;
        RouteList routes;
    };
    const RouteList klonk = withZeroTail({ { S::env2, D::aPitch, 0.2f }, { S::env2, D::bPitch, 0.2f },
                                           { S::env2, D::aPosition, 0.1f }, { S::random, D::aPosition, 0.05f } });
    const Case cases[] = {
        { bass, BankTable::analog, 140.0f, 0.7f,
          withZeroTail({ { S::lfo1, D::cutoff, 0.08f }, { S::lfo2, D::cutoff, 0.05f }, { S::lfo3, D::aPosition, 0.1f },
                         { S::velocity, D::cutoff, 0.05f } }) },
        { lead, BankTable::analog, 700.0f, 0.5f,
          withZeroTail({ { S::lfo1, D::aPitch, 0.002f }, { S::lfo1, D::bPitch, 0.002f }, { S::lfo2, D::aPosition, 0.1f },
                         { S::wheel, D::aPosition, 0.2f } }) },
        { pluck, BankTable::glas, 600.0f, 0.55f,
          withZeroTail({ { S::lfo2, D::aPosition, 0.1f }, { S::env2, D::aPosition, 0.1f }, { S::random, D::pan, 0.2f } }) },
        { pad, BankTable::kor, 500.0f, 0.4f,
          withZeroTail({ { S::lfo1, D::aPosition, 0.15f }, { S::lfo2, D::cutoff, 0.1f }, { S::lfo3, D::bPosition, 0.1f },
                         { S::lfo2, D::pan, 0.1f } }) },
        { sequence, BankTable::analog, 300.0f, 0.5f,
          withZeroTail({ { S::lfo1, D::volume, 0.0f }, { S::lfo1, D::cutoff, 0.3f }, { S::lfo2, D::aPosition, 0.2f },
                         { S::lfo3, D::aWarp, 0.1f }, { S::lfo4, D::volume, -0.6f } }) },
        { stab, BankTable::analog, 400.0f, 0.45f, withZeroTail({ { S::lfo2, D::cutoff, 0.1f } }) },
        { machine, BankTable::metall, 300.0f, 0.45f,
          withZeroTail({ { S::lfo1, D::aPosition, 0.2f }, { S::lfo2, D::bPosition, 0.05f }, { S::lfo3, D::aWarp, 0.1f },
                         { S::lfo4, D::volume, -0.5f } }) },
        { clonk, BankTable::metall, 500.0f, 0.55f, klonk },
        { pastTheLast, BankTable::metall, 500.0f, 0.55f, klonk },
        { beforeTheFirst, BankTable::metall, 500.0f, 0.55f, klonk },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.category);
        // This is the seed whose mixed state for this category is 0, so each category needs its
        // own seed.
        const int seed = seedForMixedState(c.category, 0u);
        const Patch p = generatePatch(c.category, seed);

        // LFOs 1 and 4 draw their Euclidean hits and steps first, and the lowest entries here are
        // 2 and 8.
        EXPECT_EQ(p.lfo[0].euHits, 2);
        EXPECT_EQ(p.lfo[0].euSteps, 8);
        EXPECT_EQ(p.lfo[3].euHits, 2);
        EXPECT_EQ(p.lfo[3].euSteps, 8);
        EXPECT_EQ(p.oscA.table, c.table);
        EXPECT_EQ(p.cutoff, c.cutoff);
        EXPECT_EQ(p.level, c.level);
        EXPECT_TRUE(p.oscB.on);
        for (const auto& lane : p.lanes)
        {
            EXPECT_TRUE(lane.on);
            EXPECT_EQ(lane.steps, 16);
            EXPECT_EQ(lane.hits, 2);
            EXPECT_EQ(lane.rot, 0);
            EXPECT_EQ(lane.rate, LaneRate::sixteenth);
            EXPECT_EQ(lane.decay, 0.05f);
        }
        EXPECT_EQ(p.magi, 0.1f);
        expectRoutes(p, c.routes);
    }

    const Patch bas = generatePatch(bass, seedForMixedState(bass, 0u));
    EXPECT_EQ(bas.glide, 0.02f);
    EXPECT_TRUE(bas.mono);
    EXPECT_EQ(bas.oscB.semi, 0.0f);
    EXPECT_EQ(bas.oscB.oct, -1);
    EXPECT_EQ(bas.lfo[1].beats, 2.0f);
    EXPECT_EQ(bas.lfo[1].rate, 0.5f);
    EXPECT_EQ(bas.lfo[2].shape, LfoShape::bounce);

    // With an all-zero stream the three "KLONK" values draw the same, so they are one patch.
    EXPECT_EQ(fingerprint(generatePatch(pastTheLast, seedForMixedState(pastTheLast, 0u))),
              fingerprint(generatePatch(clonk, seedForMixedState(clonk, 0u))));
    EXPECT_EQ(fingerprint(generatePatch(beforeTheFirst, seedForMixedState(beforeTheFirst, 0u))),
              fingerprint(generatePatch(clonk, seedForMixedState(clonk, 0u))));
}

TEST(PatchGenerator, PickAndChanceRulesAtBoundaryDraws)
{
    constexpr uint32_t half = 0x800000u, largest = 0xFFFFFFu;
    struct Case
    {
        int position;  // draw number, from 0
        uint32_t bits;
        int (*field)(const Patch&);
        int expected;
    };
    auto euHits0 = [](const Patch& p) { return p.lfo[0].euHits; };
    auto euSteps0 = [](const Patch& p) { return p.lfo[0].euSteps; };
    auto euHits3 = [](const Patch& p) { return p.lfo[3].euHits; };
    auto euSteps3 = [](const Patch& p) { return p.lfo[3].euSteps; };
    // "STAB" takes a fixed 24 draws, so its first lane starts at draw 28.
    auto steps = [](const Patch& p) { return p.lanes[0].steps; };
    // This is zero when hits sits at its largest allowed value, steps / 2 + 1.
    auto hitsBelowMax = [](const Patch& p) { return p.lanes[0].steps / 2 + 1 - p.lanes[0].hits; };
    // This is zero when rotation sits at its largest value, steps - 1.
    auto rotBelowMax = [](const Patch& p) { return p.lanes[0].steps - 1 - p.lanes[0].rot; };
    // The largest draw at position 31 gives rate index 3. The half-draw cases below land on the
    // entries of a six-entry list that map to 0 and 1.
    auto laneRate = [](const Patch& p) { return choiceIndex(p.lanes[0].rate); };
    auto oscBOn = [](const Patch& p) { return p.oscB.on ? 1 : 0; };  // chance 0.6 at draw 8
    const Case cases[] = {
        { 0, largest, euHits0, 7 },
        { 1, largest, euSteps0, 13 },
        { 2, largest, euHits3, 5 },
        { 3, largest, euSteps3, 11 },
        { 28, largest, steps, 10 },
        { 29, largest, hitsBelowMax, 0 },
        { 30, largest, rotBelowMax, 0 },
        { 31, largest, laneRate, 3 },
        // Exactly 0.5 over four entries: 2 - 0.000001 truncates to index 1.
        { 3, half, euSteps3, 16 },
        { 3, half + 3, euSteps3, 16 },
        // 2 + 2^-20 - 0.000001 rounds up to 2 in single precision (1.99999995 in double).
        { 3, half + 4, euSteps3, 9 },
        { 3, 0x400000u, euSteps3, 8 },
        { 3, 0xC00000u, euSteps3, 9 },
        // 0.5 over six entries gives index 2, a 0; index 3 would be 1.
        { 31, half, laneRate, 0 },
        { 31, half + 3, laneRate, 1 },
        { 0, 1, euHits0, 2 },
        // A chance is true below its probability only: 0.6f is 10066330 x 2^-24.
        { 8, 10066329u, oscBOn, 1 },
        { 8, 10066330u, oscBOn, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "draw " << c.position << " bits " << c.bits);
        const int seed = seedForDraw(stab, c.position, c.bits);
        // Checks that the inverted seed really puts the wanted value at this draw before trusting
        // the patch check that follows.
        ASSERT_EQ(drawStream(stab, seed, c.position + 1).back(),
                  static_cast<float>(c.bits) / 16777216.0f);
        EXPECT_EQ(c.field(generatePatch(stab, seed)), c.expected);
    }

    // The largest draw stays below the upper bound of a range.
    const Patch p = generatePatch(stab, seedForDraw(stab, 32, largest));
    // A draw of 1 - 2^-24 gives a decay just under the range's upper bound, never equal to it.
    EXPECT_EQ(p.lanes[0].decay, rangeValue(16777215.0f / 16777216.0f, 0.05f, 0.3f));
    EXPECT_LT(p.lanes[0].decay, 0.3f);
}

TEST(PatchGenerator, FailedGateTakesExactlyOneDraw)
{
    const BankTable bassTables[] = { BankTable::analog, BankTable::analog, BankTable::fm, BankTable::korpask,
                                     BankTable::vikt, BankTable::bit, BankTable::additiv, BankTable::sync };
    // 0.4f lies between these two draws; the "BAS" glide gate is draw 4.
    for (uint32_t bits : { 6710886u, 6710887u })
    {
        SCOPED_TRACE(bits);
        // Bits 6710886 over 2^24 falls just below 0.4f and 6710887 falls just above it, so the
        // gate passes in one run and fails in the other.
        const int seed = seedForDraw(bass, 4, bits);
        const std::vector<float> d = drawStream(bass, seed, 7);
        const Patch p = generatePatch(bass, seed);
        // A passing gate spends draw 5 on the glide amount, which pushes the table pick to draw 6.
        // A failing gate leaves glide at 0 and picks the table from draw 5.
        if (bits == 6710886u)
        {
            ASSERT_LT(d[4], 0.4f);
            EXPECT_EQ(p.glide, rangeValue(d[5], 0.02f, 0.08f));
            EXPECT_EQ(p.oscA.table, bassTables[pickIndex(d[6], 8)]);
        }
        else
        {
            ASSERT_GE(d[4], 0.4f);
            EXPECT_EQ(p.glide, 0.0f);
            EXPECT_EQ(p.oscA.table, bassTables[pickIndex(d[5], 8)]);
        }
    }
}

TEST(PatchGenerator, RangeUsesTheSinglePrecisionSpan)
{
    // "BAS" oscB.level, range 0.2 to 0.6, is draw 13 or 14 depending on the glide gate.
    // Find a bank seed where the span 0.40000004 and a plain 0.4 give different results.
    bool found = false;
    for (int k = 0; k < bankSeedsPerCategory && !found; ++k)
    {
        const std::vector<float> d = drawStream(bass, bankSeed(k), 15);
        // A passing glide gate takes one extra draw, which moves oscB.level from draw 13 to draw
        // 14.
        const float r = d[4] < 0.4f ? d[14] : d[13];
        const float exact = 0.2f + r * 0.40000004f;
        // Seeds where both spans round the same say nothing about which span the generator uses,
        // so they are skipped.
        if (exact == 0.2f + r * 0.4f)
            continue;
        found = true;
        EXPECT_EQ(0.6f - 0.2f, 0.40000004f);
        // Only the float span reproduces the generator's value for this seed.
        EXPECT_EQ(generatePatch(bass, bankSeed(k)).oscB.level, exact);
    }
    EXPECT_TRUE(found);
}

TEST(PatchGenerator, OutsideCategoriesUseKlonkRecipeWithTheirOwnStream)
{
    // Equal mixed states give equal patches for 7, 8 and -1: same recipe and same lane rule.
    std::mt19937 rng(1234);
    for (int i = 0; i < 200; ++i)
    {
        // Each random state is reached in all three categories through each one's own seed.
        const uint32_t state = rng();
        const uint64_t klonk = fingerprint(generatePatch(clonk, seedForMixedState(clonk, state)));
        EXPECT_EQ(fingerprint(generatePatch(pastTheLast, seedForMixedState(pastTheLast, state))), klonk);
        EXPECT_EQ(fingerprint(generatePatch(beforeTheFirst, seedForMixedState(beforeTheFirst, state))), klonk);
    }

    for (int seed : { 7, 38, -5 })
    {
        // With the same seed, the category changes the mixed state, so the outside values get
        // streams different from clonk's.
        EXPECT_NE(fingerprint(generatePatch(pastTheLast, seed)), fingerprint(generatePatch(clonk, seed)));
        EXPECT_NE(fingerprint(generatePatch(beforeTheFirst, seed)), fingerprint(generatePatch(clonk, seed)));
    }
}

TEST(PatchGenerator, LaneRoutesAlwaysOrByChancePerCategory)
{
    struct Case
    {
        int category;
        bool always;
    };
    const Case cases[] = { { bass, true }, { lead, false }, { pluck, false }, { pad, false }, { sequence, true },
                           { stab, true }, { machine, true }, { clonk, false }, { pastTheLast, false },
                           { beforeTheFirst, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.category);
        int withLanes = 0;
        for (int k = 0; k < bankSeedsPerCategory; ++k)
        {
            const Patch p = generatePatch(c.category, bankSeed(k));
            // Lane routes come as a group. Lane 2's route appears exactly when lane 1's cutoff
            // route does, and lane 3's never appears without them.
            const bool lane1 = hasRoute(p, S::lane1, D::cutoff);
            withLanes += lane1 ? 1 : 0;
            EXPECT_EQ(hasSource(p, S::lane2), lane1);
            if (!lane1)
            {
                EXPECT_FALSE(hasSource(p, S::lane3));
            }
        }
        if (c.always)
            EXPECT_EQ(withLanes, bankSeedsPerCategory);
        else
        {
            // A chance of 0.35 over 125 seeds.
            EXPECT_GT(withLanes, 20);
            // At a chance of 0.35, about 44 of 125 seeds are expected, so these bounds test the
            // chance loosely, not its exact value.
            EXPECT_LT(withLanes, 70);
        }
    }
}

TEST(PatchGenerator, KlonkSecondPitchRouteOnlyWithOscillatorB)
{
    int on = 0;
    for (int k = 0; k < bankSeedsPerCategory; ++k)
    {
        SCOPED_TRACE(k);
        const Patch p = generatePatch(clonk, bankSeed(k));
        const std::vector<float> d = drawStream(clonk, bankSeed(k), 24);
        // Oscillator B's fields are drawn either way; the noise gate may take a second draw.
        const int afterNoise = d[12] < 0.3f ? 14 : 13;
        const int firstRoute = afterNoise + 6;
        // At least three routes keep the indices up to positionRoute in range.
        ASSERT_GE(p.routes.size(), 3u);
        EXPECT_EQ(p.routes[0].source, S::env2);
        EXPECT_EQ(p.routes[0].destination, D::aPitch);
        EXPECT_EQ(p.routes[0].amount, rangeValue(d[firstRoute], 0.2f, 1.0f));
        // Without oscillator B the bPitch route is skipped along with its draw, so the position
        // route moves up one place and takes the next draw.
        const std::size_t positionRoute = p.oscB.on ? 2 : 1;
        if (p.oscB.on)
        {
            ++on;
            EXPECT_EQ(p.routes[1].source, S::env2);
            EXPECT_EQ(p.routes[1].destination, D::bPitch);
            EXPECT_EQ(p.routes[1].amount, rangeValue(d[firstRoute + 1], 0.2f, 1.0f));
        }
        EXPECT_EQ(hasRoute(p, S::env2, D::bPitch), p.oscB.on);
        EXPECT_EQ(p.routes[positionRoute].source, S::env2);
        EXPECT_EQ(p.routes[positionRoute].destination, D::aPosition);
        EXPECT_EQ(p.routes[positionRoute].amount,
                  rangeValue(d[firstRoute + positionRoute], 0.1f, 0.5f));
    }
    EXPECT_GT(on, 0);
    EXPECT_LT(on, bankSeedsPerCategory);
}

TEST(PatchGenerator, SekvensStartsWithSilentVolumeRouteThatTakesNoDraw)
{
    for (int k = 0; k < bankSeedsPerCategory; ++k)
    {
        SCOPED_TRACE(k);
        const Patch p = generatePatch(sequence, bankSeed(k));
        ASSERT_GE(p.routes.size(), 2u);
        EXPECT_EQ(p.routes[0].source, S::lfo1);
        EXPECT_EQ(p.routes[0].destination, D::volume);
        // The silent route's amount is fixed, so the next route's amount comes from draw 20 of the
        // stream.
        EXPECT_EQ(p.routes[0].amount, 0.0f);
        // Four head draws and sixteen recipe draws come before the next route's amount.
        const float r = drawStream(sequence, bankSeed(k), 21)[20];
        EXPECT_EQ(p.routes[1].source, S::lfo1);
        EXPECT_EQ(p.routes[1].destination, D::cutoff);
        EXPECT_EQ(p.routes[1].amount, rangeValue(r, 0.3f, 0.6f));
    }
}

TEST(PatchGenerator, RouteCountsOverTheBankSeeds)
{
    struct Case
    {
        int category;
        std::size_t lo, hi;
    };
    const Case cases[] = { { bass, 8, 11 }, { lead, 8, 11 }, { pluck, 7, 10 }, { pad, 7, 11 },
                           { sequence, 11, 12 }, { stab, 7, 8 }, { machine, 10, 11 }, { clonk, 7, 11 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.category);
        // lo starts above any possible route count, so the first patch sets both bounds.
        std::size_t lo = 99, hi = 0;
        for (int k = 0; k < bankSeedsPerCategory; ++k)
        {
            const std::size_t n = generatePatch(c.category, bankSeed(k)).routes.size();
            lo = std::min(lo, n);
            hi = std::max(hi, n);
        }
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    }
}

TEST(PatchGenerator, KeepsEngineInvariants)
{
    auto check = [](int category, int seed) {
        const Patch p = generatePatch(category, seed);
        ASSERT_GE(p.routes.size(), 7u);
        ASSERT_LE(p.routes.size(), 12u);
        for (const auto& r : p.routes)
        {
            // Sources, destinations and amounts stay within the engine's ranges for every
            // generated patch.
            ASSERT_TRUE(r.source >= 0 && r.source < modSource::count);
            ASSERT_TRUE(r.destination >= 0 && r.destination < modDest::count);
            ASSERT_TRUE(r.amount >= -1.0f && r.amount <= 1.0f);
        }
        for (const auto& l : p.lanes)
        {
            ASSERT_GE(l.steps, 1);
            ASSERT_GE(l.hits, 2);
            ASSERT_LE(l.hits, l.steps / 2 + 1);
            ASSERT_TRUE(l.rot >= 0 && l.rot < l.steps);
            // The generator never gives lanes this rate.
            ASSERT_NE(l.rate, LaneRate::eighthTriplet);
        }
        for (const auto& l : p.lfo)
        {
            ASSERT_GE(l.euSteps, 1);
            ASSERT_TRUE(choiceIndex(l.shape) >= 0 && choiceIndex(l.shape) < choiceCount<LfoShape>);
        }
        for (const BankTable table : { p.oscA.table, p.oscB.table })
            ASSERT_TRUE(choiceIndex(table) >= 0 && choiceIndex(table) < choiceCount<BankTable>);
        ASSERT_TRUE(choiceIndex(p.filterType) >= 0 && choiceIndex(p.filterType) < choiceCount<FilterType>);
    };

    for (int category = 0; category < choiceCount<SoundCategory>; ++category)
        for (int k = 0; k < bankSeedsPerCategory; ++k)
        {
            SCOPED_TRACE(testing::Message() << category << "/" << bankSeed(k));
            check(category, bankSeed(k));
        }

    std::mt19937 rng(99);
    // One run in four takes a category from the whole int range. The rest stay near 0 to 7 so both
    // edges get hit often.
    std::uniform_int_distribution<int> anyInt(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int> nearCategory(-3, 11);
    for (int i = 0; i < 4000; ++i)
    {
        const int category = i % 4 == 0 ? anyInt(rng) : nearCategory(rng);
        const int seed = anyInt(rng);
        SCOPED_TRACE(testing::Message() << category << "/" << seed);
        check(category, seed);
    }
}

TEST(PatchGenerator, KeepsOffGridValuesAsDrawn)
{
    bool echo375 = false, fractionalMaskin = false, fractionalKlonk = false;
    for (int k = 0; k < bankSeedsPerCategory; ++k)
    {
        const Patch leadPatch = generatePatch(lead, bankSeed(k));
        // Lead's first LFO keeps 0.2 beats unsynced for every bank seed.
        EXPECT_EQ(leadPatch.lfo[0].beats, 0.2f);
        EXPECT_FALSE(leadPatch.lfo[0].sync);
        echo375 |= generatePatch(pluck, bankSeed(k)).delayTime == 0.375f;
        const float maskinSemi = generatePatch(machine, bankSeed(k)).oscB.semi;
        // Comparing with the truncated value detects a fractional semitone, for negative values
        // too, since the cast truncates toward zero.
        fractionalMaskin |= maskinSemi != static_cast<float>(static_cast<int>(maskinSemi));
        const float klonkSemi = generatePatch(clonk, bankSeed(k)).oscB.semi;
        fractionalKlonk |= klonkSemi != static_cast<float>(static_cast<int>(klonkSemi));
    }
    EXPECT_TRUE(echo375);
    EXPECT_TRUE(fractionalMaskin);
    EXPECT_TRUE(fractionalKlonk);
}

TEST(PatchGenerator, BankPatchesMatchTheirFingerprint)
{
    // One running hash over all 1000 bank patches, in category and seed order, so any change to
    // any field, route count or draw order changes it.
    Fnv1a h;
    for (int category = 0; category < choiceCount<SoundCategory>; ++category)
        for (int k = 0; k < bankSeedsPerCategory; ++k)
            addPatch(h, generatePatch(category, bankSeed(k)));
    EXPECT_EQ(h.hash, 0x0A05BE619D8C374Aull);

    // Pairs off the bank's grid: any seed, negative ones and categories outside 0-7 included.
    struct Pair { int category, seed; uint64_t fingerprint; };
    const Pair pairs[] = {
        { 3, 1402, 0x39200A32318395FFull },
        { 0, -1, 0x9C12F2F593D6A52Cull },
        { 5, 2147483647, 0xF07F93BB2C1337ACull },
        { 9, -2147483647 - 1, 0xF28C873AB2B20FDEull },
        { -4, 123456789, 0x9B6A8BE60058F32Bull },
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(fingerprint(generatePatch(p.category, p.seed)), p.fingerprint) << p.category << "/" << p.seed;
}
