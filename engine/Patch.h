#pragma once

#include "Choices.h"

#include <cstddef>

// One wavetable oscillator of a sound.
struct OscSettings
{
    BankTable table = BankTable::analog;
    float pos = 0.0f;      // frame position 0-1
    WarpMode warp = WarpMode::none;
    float warpAmt = 0.0f;  // 0-1
    int oct = 0;           // -3..3
    float semi = 0.0f;     // -24..24
    float fine = 0.0f;     // cents -100..100
    float level = 0.8f;    // 0-1
    int uni = 1;           // unison voices 1-8
    float detune = 0.2f;   // 0-1
    float blend = 0.6f;    // level of unison voices 2-8
    float width = 0.6f;    // unison stereo width
    bool on = true;
};

// One ADSR envelope; times in seconds.
struct EnvSettings
{
    float attack = 0.003f;
    float decay = 0.3f;
    float sustain = 0.7f;
    float release = 0.2f;
};

struct LfoSettings
{
    LfoShape shape = LfoShape::sine;
    float rate = 2.0f;    // Hz when not synced
    bool sync = true;
    float beats = 1.0f;   // cycle length in beats when synced
    bool retrig = true;
    float smooth = 0.0f;  // 0-1
    int euHits = 3;       // 1-16
    int euSteps = 8;      // 1-16
};

struct LaneSettings
{
    bool on = true;
    int steps = 16;       // 1-32
    int hits = 4;         // 0-32
    int rot = 0;          // 0-31
    LaneRate rate = LaneRate::sixteenth;
    float decay = 0.15f;  // seconds, 0.01-1.5
};

struct ModRoute
{
    ModSource source = modSource::lfo1;
    ModDest destination = modDest::aPosition;
    float amount = 0.0f;  // -1..1
};

// A patch's modulation routes in fixed room, so that copying a patch never allocates. The room
// holds every source into every destination once.
class PatchRoutes
{
public:
    static constexpr std::size_t room = static_cast<std::size_t>(modSource::count) * modDest::count;

    PatchRoutes() = default;
    PatchRoutes(const PatchRoutes& other) { *this = other; }
    // Copies only the routes in use.
    PatchRoutes& operator=(const PatchRoutes& other)
    {
        count = other.count;
        for (std::size_t i = 0; i < count; ++i)
            routes[i] = other.routes[i];
        return *this;
    }

    // Appends a route; one past the room is dropped.
    void push_back(const ModRoute& route)
    {
        if (count < room)
            routes[count++] = route;
    }
    void clear() { count = 0; }

    std::size_t size() const { return count; }
    std::size_t capacity() const { return room; }
    bool empty() const { return count == 0; }
    ModRoute& operator[](std::size_t i) { return routes[i]; }
    const ModRoute& operator[](std::size_t i) const { return routes[i]; }
    ModRoute* data() { return routes; }
    const ModRoute* data() const { return routes; }
    ModRoute* begin() { return routes; }
    ModRoute* end() { return routes + count; }
    const ModRoute* begin() const { return routes; }
    const ModRoute* end() const { return routes + count; }

private:
    ModRoute routes[room];
    std::size_t count = 0;
};

// The complete description of one sound: numbers, choices (Choices.h) and the route list. The
// initialisers are a new sound's values; the parameter table takes its host defaults from them.
struct Patch
{
    OscSettings oscA;
    OscSettings oscB = { BankTable::analog, 0.0f, WarpMode::none, 0.0f, 0, 0.0f, 7.0f, 0.0f, 1, 0.2f, 0.6f, 0.6f,
                         true };  // silent, 7 cents up
    float sub = 0.0f;
    float noise = 0.0f;
    FilterType filterType = FilterType::ladder;
    float cutoff = 3000.0f;
    float res = 0.2f;
    float drive = 0.1f;
    float keytrack = 0.4f;
    float fenvAmt = 0.0f;
    bool filterOn = true;
    EnvSettings env[3] = { {}, { 0.003f, 0.3f, 0.0f, 0.2f }, { 0.5f, 1.0f, 0.5f, 1.0f } };  // the third is slow
    LfoSettings lfo[4];
    PatchRoutes routes;
    float macros[4] = {};
    LaneSettings lanes[3];
    float magi = 0.0f;
    bool mono = false;
    float glide = 0.0f;  // seconds
    float level = 0.7f;
    float warmth = 0.35f;
    float dist = 0.0f;
    float chorus = 0.0f;
    float delayMix = 0.0f;
    float delayFb = 0.4f;
    float delayTime = 0.75f;  // beats
    float revMix = 0.0f;
    float revSize = 0.6f;

    // Appends one route; no checks, no merging. Past the route list's room it is dropped.
    void addRoute(ModSource source, ModDest destination, float amount);
};
