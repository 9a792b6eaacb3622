#pragma once

#include <string>

// The IDs of the host parameters, each spelled here once: the parameter table builds its rows
// from them and the editor binds its controls through them.

// The members of the numbered families, in the order the table lists them.
enum class OscParam : int { on, table, pos, warp, warpAmt, oct, semi, fine, level, uni, detune, blend, width };
enum class EnvParam : int { attack, decay, sustain, release };
enum class LfoParam : int { shape, sync, beats, rate, retrig, smooth, euHits, euSteps };
enum class LaneParam : int { on, steps, hits, rot, rate, decay };
enum class RouteParam : int { source, destination, amount };

// How many members a family has.
template <typename Member>
inline constexpr int memberCount = 0;
template <>
inline constexpr int memberCount<OscParam> = static_cast<int>(OscParam::width) + 1;
template <>
inline constexpr int memberCount<EnvParam> = static_cast<int>(EnvParam::release) + 1;
template <>
inline constexpr int memberCount<LfoParam> = static_cast<int>(LfoParam::euSteps) + 1;
template <>
inline constexpr int memberCount<LaneParam> = static_cast<int>(LaneParam::decay) + 1;
template <>
inline constexpr int memberCount<RouteParam> = static_cast<int>(RouteParam::amount) + 1;

// The ID of a family member. Indices are 0-based; the IDs count from 1.
std::string oscParamId(int osc, OscParam member);        // "a" for osc 0, "b" for any other
std::string envParamId(int envelope, EnvParam member);   // "env1A" ... "env3R"
std::string lfoParamId(int lfo, LfoParam member);        // "lfo1Shape" ... "lfo4EuSteps"
std::string laneParamId(int lane, LaneParam member);     // "eu1On" ... "eu3Decay"
std::string routeParamId(int slot, RouteParam member);   // "m1Src" ... "m16Amt"
std::string macroParamId(int macro);                     // "mac1" ... "mac4"

// The parameters outside the families.
namespace paramId
{
inline constexpr const char* sub = "sub";
inline constexpr const char* noise = "noise";
inline constexpr const char* filterOn = "filterOn";
inline constexpr const char* filter = "filter";
inline constexpr const char* cutoff = "cutoff";
inline constexpr const char* res = "res";
inline constexpr const char* drive = "drive";
inline constexpr const char* keytrack = "keytrack";
inline constexpr const char* fenvAmt = "fenvAmt";
inline constexpr const char* warmth = "warmth";
inline constexpr const char* magi = "magi";
inline constexpr const char* mono = "mono";
inline constexpr const char* glide = "glide";
inline constexpr const char* level = "level";
inline constexpr const char* dist = "dist";
inline constexpr const char* chorus = "chorus";
inline constexpr const char* delayMix = "delayMix";
inline constexpr const char* delayFb = "delayFb";
inline constexpr const char* delayTime = "delayTime";
inline constexpr const char* revMix = "revMix";
inline constexpr const char* revSize = "revSize";
inline constexpr const char* bpm = "bpm";
}
