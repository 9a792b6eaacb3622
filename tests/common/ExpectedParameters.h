/*
 * Builds by hand the 162 parameters that tests expect the host to list, in host order. Each ID is
 * a prefix joined to a suffix, and each name pairs a prefix with the word at the suffix's index,
 * so tests can compare IDs, names and positions.
 */
#pragma once

#include <string>
#include <vector>

// The host's view of the parameters: ID and UTF-8 name, in the order the host lists them.
struct ExpectedParameter
{
    std::string id;
    std::string name;
};

inline std::vector<ExpectedParameter> expectedParameters()
{
    std::vector<ExpectedParameter> list;
    // Moves both strings into the list, which grows in the order of the calls below; that order is
    // the expected host order.
    auto add = [&list](std::string id, std::string name) { list.push_back({ std::move(id), std::move(name) }); };

    const char* oscSuffixes[] = { "On", "Table", "Pos", "Warp", "WarpAmt", "Oct", "Semi",
                                  "Fine", "Level", "Uni", "Detune", "Blend", "Width" };
    const char* oscWords[] = { "på", "tabell", "position", "varp", "varp-mängd", "oktav", "halvton",
                               "fin", "nivå", "unison", "detune", "blend", "bredd" };
    // Two oscillators of 13 entries each. The suffix and word arrays pair by index and must both
    // hold 13, since the loop bound is fixed; for example, "b" with i = 2 gives "bPos" and "Osc B
    // position".
    for (const char* osc : { "a", "b" })
        for (int i = 0; i < 13; ++i)
            add(osc + std::string(oscSuffixes[i]), std::string(*osc == 'a' ? "Osc A " : "Osc B ") + oscWords[i]);

    add("sub", "Sub");
    add("noise", "Brus");
    add("filterOn", "Filter på");
    add("filter", "Filtertyp");
    add("cutoff", "Cutoff");
    add("res", "Resonans");
    add("drive", "Drive");
    add("keytrack", "Key-följ");
    add("fenvAmt", "Filter-env");
    add("warmth", "Värme");

    for (int n = 1; n <= 3; ++n)
    {
        // Only the first envelope has its own prefix: n = 1 gives "Volym-env attack" for "env1A",
        // while n = 2 gives "Env 2 attack" for "env2A".
        const std::string prefix = n == 1 ? "Volym-env " : "Env " + std::to_string(n) + " ";
        const std::string id = "env" + std::to_string(n);
        add(id + "A", prefix + "attack");
        add(id + "D", prefix + "decay");
        add(id + "S", prefix + "sustain");
        add(id + "R", prefix + "release");
    }

    const char* lfoSuffixes[] = { "Shape", "Sync", "Beats", "Rate", "Retrig", "Smooth", "EuHits", "EuSteps" };
    const char* lfoWords[] = { "form", "synk", "takt", "fart", "omstart", "mjukhet", "slag", "steg" };
    // 4 × 8 = 32 entries, LFO by LFO; for example, "lfo3Rate" is named "LFO 3 fart".
    for (int n = 1; n <= 4; ++n)
        for (int i = 0; i < 8; ++i)
            add("lfo" + std::to_string(n) + lfoSuffixes[i], "LFO " + std::to_string(n) + " " + lfoWords[i]);

    const char* laneSuffixes[] = { "On", "Steps", "Hits", "Rot", "Rate", "Decay" };
    const char* laneWords[] = { "på", "steg", "slag", "rotation", "takt", "decay" };
    for (int n = 1; n <= 3; ++n)
        for (int i = 0; i < 6; ++i)
            add("eu" + std::to_string(n) + laneSuffixes[i], "Rytm " + std::to_string(n) + " " + laneWords[i]);

    add("magi", "Magi");

    // 16 slots of source, target and amount make 48 entries, from "m1Src" to "m16Amt".
    for (int n = 1; n <= 16; ++n)
    {
        const std::string id = "m" + std::to_string(n);
        const std::string prefix = "Mod " + std::to_string(n) + " ";
        add(id + "Src", prefix + "källa");
        add(id + "Dst", prefix + "mål");
        add(id + "Amt", prefix + "mängd");
    }

    for (int n = 1; n <= 4; ++n)
        add("mac" + std::to_string(n), "Makro " + std::to_string(n));

    add("mono", "Mono");
    add("glide", "Glid");
    add("level", "Volym");
    add("dist", "Distorsion");
    add("chorus", "Chorus");
    add("delayMix", "Eko");
    add("delayFb", "Eko-återkoppling");
    add("delayTime", "Eko-tid");
    add("revMix", "Rum");
    add("revSize", "Rum-storlek");
    // The last of the 162, which are 26 oscillator, 10 from "sub" to "warmth", 12 envelope, 32
    // LFO, 18 lane, 1, 48 modulation, 4 macro and 11 closing entries.
    add("bpm", "Internt tempo");
    return list;
}
