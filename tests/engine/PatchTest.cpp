/*
 * Tests the Patch record: its default values, the link from each of its fields to a
 * parameter-table row, copy assignment, and the bounded list of modulation routes. fieldsOf walks
 * a Patch and yields one named reference per number, whole number, flag or choice, in record
 * order. The static_asserts after it fail the build when a settings record changes size, so a new
 * field cannot go unlisted. The copy and table tests call fieldsOf on two Patches and pair entries
 * by index, which works because the walk order is fixed. The allocation tests read a counting
 * scope around construction and assignment and expect zero.
 */
#include "AllocationCounter.h"
#include "ParameterTable.h"
#include "Patch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// One number or choice of a Patch, by name.
struct Field
{
    std::string name;
    // Exactly one of the reference's pointers is set, or else only its choice; the copy test picks
    // its comparison by which one is non-null.
    PatchFieldRef ref;
};

// Every number and choice of a Patch (the route list aside), in the order of the record.
std::vector<Field> fieldsOf(Patch& p)
{
    std::vector<Field> f;
    // Each helper fills one slot of PatchFieldRef in its aggregate order (number, whole, flag,
    // choice) and leaves the others null or empty.
    auto real = [&f](const std::string& name, float& x) { f.push_back({ name, { &x, nullptr, nullptr, {} } }); };
    auto whole = [&f](const std::string& name, int& x) { f.push_back({ name, { nullptr, &x, nullptr, {} } }); };
    auto flag = [&f](const std::string& name, bool& x) { f.push_back({ name, { nullptr, nullptr, &x, {} } }); };
    // Generic so that one helper covers every enum type of choice field, wrapping the field in a
    // ChoiceFieldRef.
    auto choice = [&f](const std::string& name, auto& x) {
        f.push_back({ name, { nullptr, nullptr, nullptr, ChoiceFieldRef(x) } });
    };
    // Both oscillators share one list of thirteen fields, told apart only by the "oscA." or
    // "oscB." prefix, as in "oscB.fine".
    for (auto [name, o] : { std::pair<const char*, OscSettings*>{ "oscA.", &p.oscA }, { "oscB.", &p.oscB } })
    {
        const std::string n = name;
        choice(n + "table", o->table);
        real(n + "pos", o->pos);
        choice(n + "warp", o->warp);
        real(n + "warpAmt", o->warpAmt);
        whole(n + "oct", o->oct);
        real(n + "semi", o->semi);
        real(n + "fine", o->fine);
        real(n + "level", o->level);
        whole(n + "uni", o->uni);
        real(n + "detune", o->detune);
        real(n + "blend", o->blend);
        real(n + "width", o->width);
        flag(n + "on", o->on);
    }
    real("sub", p.sub);
    real("noise", p.noise);
    choice("filterType", p.filterType);
    real("cutoff", p.cutoff);
    real("res", p.res);
    real("drive", p.drive);
    real("keytrack", p.keytrack);
    real("fenvAmt", p.fenvAmt);
    flag("filterOn", p.filterOn);
    for (int i = 0; i < 3; ++i)
    {
        // Indexed records get names such as "env2.attack", and the lanes below get names such as
        // "lanes0.rot".
        const std::string n = "env" + std::to_string(i) + ".";
        real(n + "attack", p.env[i].attack);
        real(n + "decay", p.env[i].decay);
        real(n + "sustain", p.env[i].sustain);
        real(n + "release", p.env[i].release);
    }
    for (int i = 0; i < 4; ++i)
    {
        const std::string n = "lfo" + std::to_string(i) + ".";
        choice(n + "shape", p.lfo[i].shape);
        real(n + "rate", p.lfo[i].rate);
        flag(n + "sync", p.lfo[i].sync);
        real(n + "beats", p.lfo[i].beats);
        flag(n + "retrig", p.lfo[i].retrig);
        real(n + "smooth", p.lfo[i].smooth);
        whole(n + "euHits", p.lfo[i].euHits);
        whole(n + "euSteps", p.lfo[i].euSteps);
    }
    for (int i = 0; i < 4; ++i)
        real("macros" + std::to_string(i), p.macros[i]);
    for (int i = 0; i < 3; ++i)
    {
        const std::string n = "lanes" + std::to_string(i) + ".";
        flag(n + "on", p.lanes[i].on);
        whole(n + "steps", p.lanes[i].steps);
        whole(n + "hits", p.lanes[i].hits);
        whole(n + "rot", p.lanes[i].rot);
        choice(n + "rate", p.lanes[i].rate);
        real(n + "decay", p.lanes[i].decay);
    }
    real("magi", p.magi);
    flag("mono", p.mono);
    real("glide", p.glide);
    real("level", p.level);
    real("warmth", p.warmth);
    real("dist", p.dist);
    real("chorus", p.chorus);
    real("delayMix", p.delayMix);
    real("delayFb", p.delayFb);
    real("delayTime", p.delayTime);
    real("revMix", p.revMix);
    real("revSize", p.revSize);
    return f;
}

// The layout the table above lists: a new field changes it, and then belongs in the table.
static_assert(sizeof(OscSettings) == 13 * 4 && sizeof(EnvSettings) == 16 && sizeof(LfoSettings) == 8 * 4
                  && sizeof(LaneSettings) == 6 * 4 && sizeof(ModRoute) == 12,
              "a settings record changed: list its fields in fieldsOf");
// Fixes the size of Patch apart from its routes; a top-level field added to Patch changes it and
// stops the build until fieldsOf lists the field.
static_assert(sizeof(Patch) == 456 + sizeof(PatchRoutes), "Patch changed: list its fields in fieldsOf");
}

TEST(Patch, FreshRecordHoldsTheDefaults)
{
    const Patch p;
    EXPECT_TRUE(p.routes.empty());
    EXPECT_EQ(p.oscA.level, 0.8f);
    EXPECT_EQ(p.oscB.level, 0.0f);
    EXPECT_EQ(p.oscA.fine, 0.0f);
    EXPECT_EQ(p.oscB.fine, 7.0f);
    EXPECT_TRUE(p.oscA.on && p.oscB.on);
    EXPECT_EQ(p.cutoff, 3000.0f);
    EXPECT_EQ(p.res, 0.2f);
    EXPECT_EQ(p.drive, 0.1f);
    EXPECT_EQ(p.keytrack, 0.4f);
    EXPECT_TRUE(p.filterOn);
    EXPECT_EQ(p.env[0].sustain, 0.7f);
    EXPECT_EQ(p.env[1].sustain, 0.0f);
    EXPECT_EQ(p.env[2].attack, 0.5f);
    EXPECT_EQ(p.env[2].decay, 1.0f);
    EXPECT_EQ(p.env[2].sustain, 0.5f);
    EXPECT_EQ(p.env[2].release, 1.0f);
    for (const auto& l : p.lfo)
    {
        EXPECT_EQ(l.rate, 2.0f);
        EXPECT_TRUE(l.sync && l.retrig);
        EXPECT_EQ(l.beats, 1.0f);
        EXPECT_EQ(l.euHits, 3);
        EXPECT_EQ(l.euSteps, 8);
    }
    for (const auto& l : p.lanes)
    {
        EXPECT_TRUE(l.on);
        EXPECT_EQ(l.steps, 16);
        EXPECT_EQ(l.hits, 4);
        EXPECT_EQ(l.decay, 0.15f);
    }
    EXPECT_EQ(p.level, 0.7f);
    EXPECT_EQ(p.warmth, 0.35f);
    EXPECT_EQ(p.delayFb, 0.4f);
    EXPECT_EQ(p.delayTime, 0.75f);
    EXPECT_EQ(p.revSize, 0.6f);
    EXPECT_FALSE(p.mono);
}

// Every field of a Patch has a row of the parameter table, which takes its host default from it.
TEST(Patch, EveryFieldHasARowOfTheParameterTable)
{
    Patch p;
    std::set<const void*> fromRows;
    for (const auto& row : parameterTable())
    {
        // Rows without a field are skipped; the others resolve against this same p, so their
        // addresses compare with the ones fieldsOf takes.
        if (row.field == nullptr)
            continue;
        const PatchFieldRef f = row.fieldOf(p);
        fromRows.insert(f.address());
    }
    // A set holds each address once, so this checks that a field has a row, not that only one row
    // points at it.
    for (const Field& f : fieldsOf(p))
        EXPECT_EQ(fromRows.count(f.ref.address()), 1u) << f.name;
}

// Copy assignment copies every field: each one set to a value of its own in the source, every one
// arrives in a target that starts from the defaults.
TEST(Patch, CopyAssignmentCopiesEveryField)
{
    Patch source;
    std::vector<Field> from = fieldsOf(source);
    // Values differ from each other and from the defaults: the entry at index 4, oscA.oct, becomes
    // 1004, so a field left at its default or filled from another field fails. Flags flip and
    // choices step one index up.
    for (size_t i = 0; i < from.size(); ++i)
    {
        const PatchFieldRef& f = from[i].ref;
        if (f.number != nullptr)
            *f.number = 1000.0f + static_cast<float>(i);
        if (f.whole != nullptr)
            *f.whole = 1000 + static_cast<int>(i);
        if (f.flag != nullptr)
            *f.flag = !*f.flag;
        if (f.choice.isSet())
            f.choice.setIndex(f.choice.index() + 1);
    }
    // One route makes the route list part of what the assignment must carry over.
    source.addRoute(modSource::lane1, modDest::pan, 0.5f);

    Patch target;
    target = source;
    const std::vector<Field> to = fieldsOf(target);
    ASSERT_EQ(to.size(), from.size());
    for (size_t i = 0; i < to.size(); ++i)
    {
        const PatchFieldRef &a = to[i].ref, &b = from[i].ref;
        // The kind is read from the target's reference; both walks list fields in the same order,
        // so b has the same kind.
        const bool same = a.number != nullptr  ? *a.number == *b.number
                          : a.whole != nullptr ? *a.whole == *b.whole
                          : a.flag != nullptr  ? *a.flag == *b.flag
                                               : a.choice.index() == b.choice.index();
        EXPECT_TRUE(same) << to[i].name << " was not copied";
    }
    ASSERT_EQ(target.routes.size(), 1u);
    EXPECT_EQ(target.routes[0].destination, modDest::pan);
}

TEST(Patch, NewRecordAllocatesNothing)
{
    // The scope counts allocations only while it lives, which here spans just the construction.
    alloccount::Scope scope;
    const Patch p;
    EXPECT_EQ(scope.allocations(), 0u);
    EXPECT_EQ(p.cutoff, 3000.0f);
}

TEST(Patch, CopyAllocatesNothing)
{
    Patch source;
    for (int i = 0; i < 16; ++i)
        source.addRoute(choiceAt<ModSource>(i), choiceAt<ModDest>(15 - i), 0.05f * static_cast<float>(i));
    source.cutoff = 1234.0f;

    Patch target;
    target.addRoute(modSource::lfo2, modDest::aPitch, 0.5f);
    // The target already holds a route, so its route storage exists before the copy; the check
    // below expects the assignment to reuse it.
    const auto* storage = target.routes.data();

    std::size_t allocations = 0;
    {
        alloccount::Scope scope;
        target = source;
        allocations = scope.allocations();
    }
    EXPECT_EQ(allocations, 0u);
    // An unchanged data pointer after sixteen routes arrive means the copy wrote into the existing
    // storage. Sources and destinations run in opposite orders, and amounts run from 0 to 0.75 in
    // steps of 0.05.
    EXPECT_EQ(target.routes.data(), storage);
    ASSERT_EQ(target.routes.size(), 16u);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(target.routes[i].source, i);
        EXPECT_EQ(target.routes[i].destination, 15 - i);
        EXPECT_EQ(target.routes[i].amount, 0.05f * static_cast<float>(i));
    }
    EXPECT_EQ(target.cutoff, 1234.0f);
}

TEST(Patch, CopyOfEmptyRoutesEmptiesTheTarget)
{
    Patch target;
    target.addRoute(modSource::lfo2, modDest::aPitch, 0.5f);
    // A default Patch has no routes, so assigning it must clear the route already there.
    target = Patch{};
    EXPECT_TRUE(target.routes.empty());
}

TEST(Patch, SelfAssignmentChangesNothing)
{
    Patch p;
    p.addRoute(modSource::lfo4, modDest::bPosition, -0.25f);
    p.glide = 0.1f;
    // Assigning through an alias makes source and target the same object.
    Patch& alias = p;
    p = alias;
    ASSERT_EQ(p.routes.size(), 1u);
    EXPECT_EQ(p.routes[0].source, modSource::lfo4);
    EXPECT_EQ(p.routes[0].destination, modDest::bPosition);
    EXPECT_EQ(p.routes[0].amount, -0.25f);
    EXPECT_EQ(p.glide, 0.1f);
}

TEST(Patch, RoutesPastTheRoomAreDropped)
{
    Patch p;
    // Offers every source and destination pair; the size check below requires that this fills all
    // the room.
    for (const ModDest destination : allChoices<ModDest>())
        for (const ModSource source : allChoices<ModSource>())
            p.addRoute(source, destination, 0.5f);
    // One route past the room: the last kept entry stays 0.5, so the extra route is dropped rather
    // than written over the last one.
    p.addRoute(modSource::lfo1, modDest::aPosition, -1.0f);
    ASSERT_EQ(p.routes.size(), PatchRoutes::room);
    EXPECT_EQ(p.routes[PatchRoutes::room - 1].amount, 0.5f);
}

TEST(Patch, AddRouteAppendsInCallOrderWithoutMerging)
{
    Patch p;
    p.addRoute(modSource::lfo1, modDest::cutoff, 0.5f);
    // The identical second call adds a second entry instead of merging with the first.
    p.addRoute(modSource::lfo1, modDest::cutoff, 0.5f);
    p.addRoute(modSource::lane3, modDest::fine, -1.0f);
    ASSERT_EQ(p.routes.size(), 3u);
    EXPECT_EQ(p.routes[0].destination, modDest::cutoff);
    EXPECT_EQ(p.routes[1].destination, modDest::cutoff);
    EXPECT_EQ(p.routes[2].source, modSource::lane3);
    EXPECT_EQ(p.routes[2].amount, -1.0f);
}
