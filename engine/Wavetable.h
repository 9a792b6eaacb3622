#pragma once

#include <string>
#include <vector>

// One named table: 10 band-limited levels x 32 frames x 1024 samples, level-major.
// Each frame is one period; level L keeps the first harmonicsAtLevel(L) harmonics.
struct Wavetable
{
    static constexpr int frameSize = 1024;
    static constexpr int numFrames = 32;
    static constexpr int numLevels = 10;
    static constexpr int levelSize = frameSize * numFrames;
    static constexpr int totalSize = levelSize * numLevels;
    static constexpr int maxHarmonics = 256;

    std::string name;          // UTF-8
    std::vector<float> data;   // index = level * levelSize + frame * frameSize + i

    // Harmonics kept at a level: 256, 128, ... 2, 1, 1.
    static constexpr int harmonicsAtLevel(int level)
    {
        return (maxHarmonics >> level) > 1 ? (maxHarmonics >> level) : 1;
    }

    // Morph value a frame is rendered at: frame / 31.
    static float frameMorph(int frameIndex)
    {
        return static_cast<float>(frameIndex) / static_cast<float>(numFrames - 1);
    }

    const float* frame(int level, int frameIndex) const
    {
        return data.data() + level * levelSize + frameIndex * frameSize;
    }
};

// The twelve tables in the order of the wavetable names.
using WavetableBank = std::vector<Wavetable>;
