/*
 * Spells each family parameter's host ID as a family prefix, the 1-based index and a suffix taken
 * from a table listed in the enum's order; oscillators take "a" or "b" in place of a number.
 */
#include "ParameterIds.h"

#include <cstddef>

namespace
{
const char* const oscSuffixes[] = { "On",   "Table", "Pos",   "Warp",   "WarpAmt", "Oct",  "Semi",
                                    "Fine", "Level", "Uni",   "Detune", "Blend",   "Width" };
const char* const envSuffixes[] = { "A", "D", "S", "R" };
const char* const lfoSuffixes[] = { "Shape", "Sync", "Beats", "Rate", "Retrig", "Smooth", "EuHits", "EuSteps" };
const char* const laneSuffixes[] = { "On", "Steps", "Hits", "Rot", "Rate", "Decay" };
const char* const routeSuffixes[] = { "Src", "Dst", "Amt" };

template <typename Member, std::size_t Count>
const char* suffixOf(Member member, const char* const (&suffixes)[Count])
{
    // A suffix table whose length differs from the family's member count stops the build, so a new
    // enum member needs its suffix added here.
    static_assert(Count == memberCount<Member>, "one suffix per member");
    return suffixes[static_cast<std::size_t>(member)];
}

std::string numbered(const char* family, int index, const char* suffix)
{
    // For example "env", index 0 and "A" give "env1A".
    return family + std::to_string(index + 1) + suffix;
}
}

std::string oscParamId(int osc, OscParam member)
{
    return std::string(osc == 0 ? "a" : "b") + suffixOf(member, oscSuffixes);
}

std::string envParamId(int envelope, EnvParam member)
{
    return numbered("env", envelope, suffixOf(member, envSuffixes));
}

std::string lfoParamId(int lfo, LfoParam member)
{
    return numbered("lfo", lfo, suffixOf(member, lfoSuffixes));
}

std::string laneParamId(int lane, LaneParam member)
{
    return numbered("eu", lane, suffixOf(member, laneSuffixes));
}

std::string routeParamId(int slot, RouteParam member)
{
    return numbered("m", slot, suffixOf(member, routeSuffixes));
}

std::string macroParamId(int macro)
{
    // The empty suffix leaves only the numbered prefix, "mac1" for index 0.
    return numbered("mac", macro, "");
}
