#include "ParameterBridge.h"
#include "ChoiceLists.h"

#include <algorithm>
#include <array>
#include <cmath>

const float lfoBeatValues[9] = { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f };
const float delayBeatValues[6] = { 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f };

namespace
{
constexpr int numSlots = 16;
constexpr int numDestinations = modDest::count;
constexpr int emptySlotDestination = modDest::cutoff;

// Rounds halves away from zero.
int rounded(float v)
{
    return truncatedToInt(std::round(std::isnan(v) ? 0.0f : std::clamp(v, -1.0e6f, 1.0e6f)));
}

// A parameter's ID, built only when asked for, so that reading a patch by position builds none.
struct Key
{
    Key(const char* literal) : name(literal) {}
    Key(juce::String (*familyId)(int, const char*), int familyIndex, const char* suffix)
        : family(familyId), index(familyIndex), name(suffix)
    {
    }

    juce::String id() const { return family != nullptr ? family(index, name) : juce::String(name); }

    juce::String (*family)(int, const char*) = nullptr;
    int index = 0;
    const char* name;
};

// Reads plain values one after another, in the order the fields are visited.
struct Reader
{
    const float* values;
    mutable int next = 0;

    float get() const { return values[next++]; }

    void copy(const Key&, float& field) const { field = get(); }
    void toggle(const Key&, bool& field) const { field = get() > 0.5f; }
    void whole(const Key&, int& field) const { field = truncatedToInt(get()); }
    void round(const Key&, int& field) const { field = rounded(get()); }
    void atLeastOne(const Key&, int& field) const { field = std::max(1, truncatedToInt(get())); }
    void msToS(const Key&, float& field) const { field = get() / 1000.0f; }

    template <int count>
    void beats(const Key&, float& field, const float (&table)[count]) const
    {
        field = table[std::clamp(truncatedToInt(get()), 0, count - 1)];
    }
};

struct Writer
{
    const ParameterSetter& set;

    void copy(const Key& key, float field) const { set(key.id(), field); }
    void toggle(const Key& key, bool field) const { set(key.id(), field ? 1.0f : 0.0f); }
    void whole(const Key& key, int field) const { set(key.id(), static_cast<float>(field)); }
    void round(const Key& key, int field) const { set(key.id(), static_cast<float>(field)); }
    void atLeastOne(const Key& key, int field) const { set(key.id(), static_cast<float>(field)); }
    void msToS(const Key& key, float field) const { set(key.id(), field * 1000.0f); }

    template <int count>
    void beats(const Key& key, float field, const float (&table)[count]) const
    {
        set(key.id(), static_cast<float>(nearestIndex(table, count, field)));
    }
};

// Visits every field but the routes, in parameter order. PatchType is Patch for reading and
// const Patch for writing.
template <typename PatchType, typename Io>
void visitFields(PatchType& patch, const Io& io)
{
    for (int osc = 0; osc < 2; ++osc)
    {
        auto& o = osc == 0 ? patch.oscA : patch.oscB;
        auto id = [osc](const char* suffix) { return Key(oscParamId, osc, suffix); };
        io.toggle(id("On"), o.on);
        io.whole(id("Table"), o.table);
        io.copy(id("Pos"), o.pos);
        io.whole(id("Warp"), o.warp);
        io.copy(id("WarpAmt"), o.warpAmt);
        io.round(id("Oct"), o.oct);
        io.copy(id("Semi"), o.semi);
        io.copy(id("Fine"), o.fine);
        io.copy(id("Level"), o.level);
        io.round(id("Uni"), o.uni);
        io.copy(id("Detune"), o.detune);
        io.copy(id("Blend"), o.blend);
        io.copy(id("Width"), o.width);
    }

    io.copy("sub", patch.sub);
    io.copy("noise", patch.noise);
    io.toggle("filterOn", patch.filterOn);
    io.whole("filter", patch.filterType);
    io.copy("cutoff", patch.cutoff);
    io.copy("res", patch.res);
    io.copy("drive", patch.drive);
    io.copy("keytrack", patch.keytrack);
    io.copy("fenvAmt", patch.fenvAmt);
    io.copy("warmth", patch.warmth);

    for (int i = 0; i < 3; ++i)
    {
        auto& e = patch.env[i];
        io.msToS(Key(envParamId, i, "A"), e.attack);
        io.msToS(Key(envParamId, i, "D"), e.decay);
        io.copy(Key(envParamId, i, "S"), e.sustain);
        io.msToS(Key(envParamId, i, "R"), e.release);
    }

    for (int i = 0; i < 4; ++i)
    {
        auto& l = patch.lfo[i];
        io.whole(Key(lfoParamId, i, "Shape"), l.shape);
        io.toggle(Key(lfoParamId, i, "Sync"), l.sync);
        io.beats(Key(lfoParamId, i, "Beats"), l.beats, lfoBeatValues);
        io.copy(Key(lfoParamId, i, "Rate"), l.rate);
        io.toggle(Key(lfoParamId, i, "Retrig"), l.retrig);
        io.copy(Key(lfoParamId, i, "Smooth"), l.smooth);
        io.whole(Key(lfoParamId, i, "EuHits"), l.euHits);
        io.atLeastOne(Key(lfoParamId, i, "EuSteps"), l.euSteps);
    }

    for (int i = 0; i < 3; ++i)
    {
        auto& l = patch.lanes[i];
        io.toggle(Key(laneParamId, i, "On"), l.on);
        io.atLeastOne(Key(laneParamId, i, "Steps"), l.steps);
        io.whole(Key(laneParamId, i, "Hits"), l.hits);
        io.whole(Key(laneParamId, i, "Rot"), l.rot);
        io.whole(Key(laneParamId, i, "Rate"), l.rate);
        io.msToS(Key(laneParamId, i, "Decay"), l.decay);
    }

    io.copy("magi", patch.magi);
}

// The fields after the route slots, in parameter order.
template <typename PatchType, typename Io>
void visitFieldsAfterRoutes(PatchType& patch, const Io& io)
{
    const char* const macroIds[] = { "mac1", "mac2", "mac3", "mac4" };
    for (int i = 0; i < 4; ++i)
        io.copy(macroIds[i], patch.macros[i]);

    io.toggle("mono", patch.mono);
    io.msToS("glide", patch.glide);
    io.copy("level", patch.level);
    io.copy("dist", patch.dist);
    io.copy("chorus", patch.chorus);
    io.copy("delayMix", patch.delayMix);
    io.copy("delayFb", patch.delayFb);
    io.beats("delayTime", patch.delayTime, delayBeatValues);
    io.copy("revMix", patch.revMix);
    io.copy("revSize", patch.revSize);
}

}

const std::vector<juce::String>& patchParameterIds()
{
    static const std::vector<juce::String> ids = [] {
        std::vector<juce::String> list;
        for (auto& [id, value] : parameterValuesOf(Patch {}))
            list.push_back(id);
        jassert(list.size() == patchParameterCount);
        return list;
    }();
    return ids;
}

void readPatchFromValues(Patch& patch, const float* values)
{
    const Reader reader { values };
    visitFields(patch, reader);

    patch.routes.clear();
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const int source = truncatedToInt(reader.get());
        const int destination = truncatedToInt(reader.get());
        const float amount = reader.get();
        if (source > 0)
            patch.addRoute(source - 1, destination, amount);
    }

    visitFieldsAfterRoutes(patch, reader);
}

void readPatchFromParameters(Patch& patch, const ParameterGetter& get)
{
    std::array<float, patchParameterCount> values {};
    const auto& ids = patchParameterIds();
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = get(ids[i]);
    readPatchFromValues(patch, values.data());
}

void writePatchToParameters(const Patch& patch, const ParameterSetter& set)
{
    const Writer writer{ set };
    visitFields(patch, writer);

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const bool used = slot < static_cast<int>(patch.routes.size())
                          && patch.routes[static_cast<size_t>(slot)].destination < numDestinations;
        const ModRoute route = used ? patch.routes[static_cast<size_t>(slot)] : ModRoute{};
        set(routeParamId(slot, "Src"), used ? static_cast<float>(route.source + 1) : 0.0f);
        set(routeParamId(slot, "Dst"), used ? static_cast<float>(route.destination) : static_cast<float>(emptySlotDestination));
        set(routeParamId(slot, "Amt"), used ? route.amount : 0.0f);
    }

    visitFieldsAfterRoutes(patch, writer);
}

ParameterValues parameterValuesOf(const Patch& patch)
{
    ParameterValues values;
    writePatchToParameters(patch, [&values](const juce::String& id, float value) { values.emplace_back(id, value); });
    return values;
}

int nearestIndex(const float* table, int count, float x)
{
    float bestDistance = 1.0e9f;
    int best = 0;
    for (int i = 0; i < count; ++i)
    {
        const float distance = std::abs(table[i] - x);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}
