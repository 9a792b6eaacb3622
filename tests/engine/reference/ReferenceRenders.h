#pragma once

#include "Patch.h"
#include "VectorWidth.h"
#include "Wavetable.h"

#include <string>
#include <vector>

// Renders of a set of sounds through SynthEngine, kept as reference signals: the engine's
// tests compare fresh renders with the stored ones within a tolerance that a different maths
// library or compiler stays inside and a changed formula does not.
namespace reference
{
struct Case
{
    std::string name;  // also the file name, without extension
    Patch patch;
    float sampleRate;
    int frames;  // stereo frames in the render
};

// Stereo frames of a dry sound's render: the notes and their release. A sound with echo or reverb
// renders on for its tail (see cases()).
constexpr int shortFrames = 4096;

// Generated sounds of every category, seven coverage sounds (every warp, every filter type, every
// LFO shape, glide, mono, noise, sub, every effect) and the benchmark's worst case on three warps.
std::vector<Case> cases();

// Plays a chord, more notes, releases and a tail in stretches of changing length, with the mod
// wheel moving; returns left and right interleaved. A shorter render is the start of the longer.
std::vector<float> render(const Case& c, const WavetableBank& bank, int frames,
                          VectorWidth width = widestVectorWidth());
inline std::vector<float> render(const Case& c, const WavetableBank& bank)
{
    return render(c, bank, c.frames);
}

// How far a render lies from its reference, window by window: in each window of 64 frames the RMS
// of the difference over the RMS of the reference (taken as at least 1e-3, so near-silent windows
// are judged against -60 dB).
struct Difference
{
    double typical;  // mean over the windows, leaving out the largest tenth
    double largest;  // the largest window
};
Difference compare(const std::vector<float>& reference, const std::vector<float>& signal);

// A render matches its reference when both measures stay below these limits. Rounding differences
// (another maths library, another compiler, reordered arithmetic) stay below them: they grow only
// where a tiny change flips a discrete choice (a mip level, a comb delay, a quantiser step, a
// voice's end), which gives short bursts that the largest tenth leaves out, or where a pitch
// drifts by parts per ten million. A changed formula moves whole stretches of the sound by far
// more: a gain off by 1 % gives about 1e-2.
constexpr double typicalLimit = 3e-3;
constexpr double largestLimit = 0.1;

// The level of a render against its reference while the notes play (the first shortFrames): the
// median over the 64-frame windows louder than -60 dB of the least-squares gain that maps the
// reference onto the render, so a whole output 0.1 % louder gives 1.001 while bursts of rounding
// in a few windows leave it alone. The tails are left out: a per-sample decay factor one ulp off
// compounds over a second of release or reverb into parts per thousand.
double level(const std::vector<float>& reference, const std::vector<float>& signal);
constexpr double levelLimit = 3e-4;  // largest |level - 1| of a match

// The stored file of a case in a directory: little-endian IEEE half-precision floats (11 significant
// bits, a relative rounding of at most 2^-11, far inside the limits above), left and right
// interleaved.
std::string filePath(const std::string& directory, const Case& c);
bool writeSignal(const std::string& path, const std::vector<float>& signal);
std::vector<float> readSignal(const std::string& path);  // empty when the file cannot be read
}
