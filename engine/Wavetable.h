#pragma once

#include <string>
#include <vector>

// One named table: 10 band-limited levels x 32 frames x 1024 samples, level-major.
struct Wavetable
{
    static constexpr int frameSize = 1024;
    static constexpr int numFrames = 32;
    static constexpr int numLevels = 10;
    static constexpr int levelSize = frameSize * numFrames;
    static constexpr int totalSize = levelSize * numLevels;

    std::string name;          // UTF-8
    std::vector<float> data;   // index = level * levelSize + frame * frameSize + i

    const float* frame(int level, int frameIndex) const
    {
        return data.data() + level * levelSize + frameIndex * frameSize;
    }
};

// The twelve tables in the order of the wavetable names.
using WavetableBank = std::vector<Wavetable>;
