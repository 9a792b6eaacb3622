#pragma once

#include "Choices.h"

#include <vector>

// One wavetable oscillator of a sound.
struct OscSettings
{
    int table = 0;         // BankTable, 0-11
    float pos = 0.0f;      // frame position 0-1
    int warp = 0;          // WarpMode, 0-6, 0 = none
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
    int shape = 0;        // LfoShape, 0-8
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
    int rate = 0;         // step-rate choice 0-4
    float decay = 0.15f;  // seconds, 0.01-1.5
};

struct ModRoute
{
    int source = 0;       // modSource, 0-17
    int destination = 0;  // modDest, 0-15
    float amount = 0.0f;  // -1..1
};

// The complete description of one sound. Plain numbers plus one variable-length route list.
struct Patch
{
    OscSettings oscA;
    OscSettings oscB;
    float sub;
    float noise;
    int filterType;  // FilterType
    float cutoff;
    float res;
    float drive;
    float keytrack;
    float fenvAmt;
    bool filterOn;
    EnvSettings env[3];
    LfoSettings lfo[4];
    std::vector<ModRoute> routes;
    float macros[4];
    LaneSettings lanes[3];
    float magi;
    bool mono;
    float glide;
    float level;
    float warmth;
    float dist;
    float chorus;
    float delayMix;
    float delayFb;
    float delayTime;
    float revMix;
    float revSize;

    Patch() { setDefaults(); }
    Patch(const Patch&) = default;
    Patch& operator=(const Patch& other);
    ~Patch() = default;

    // Default initialisation of a new record; not meant to reset a live one.
    void setDefaults();

    // Appends one route; no checks, no merging.
    void addRoute(int source, int destination, float amount);
};
