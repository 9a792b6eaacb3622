#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Storage of table samples. Blocks of a megabyte or more lie on whole 2 MiB pages and are
// offered to the system as huge pages, so that the first writes to a new table take a couple
// of page faults instead of hundreds (the faults, not the arithmetic, dominated building a bank).
template <typename T>
struct TableAllocator
{
    using value_type = T;
    static constexpr std::size_t hugePage = std::size_t(1) << 21;

    TableAllocator() = default;
    template <typename U>
    TableAllocator(const TableAllocator<U>&) {}

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < hugePage / 2)
            return static_cast<T*>(::operator new(bytes));
        const std::size_t rounded = (bytes + hugePage - 1) & ~(hugePage - 1);
        void* p = std::aligned_alloc(hugePage, rounded);
        if (p == nullptr)
            throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        madvise(p, rounded, MADV_HUGEPAGE);
#endif
        return static_cast<T*>(p);
    }

    void deallocate(T* p, std::size_t n)
    {
        if (n * sizeof(T) < hugePage / 2)
            ::operator delete(p);
        else
            std::free(p);
    }

    template <typename U>
    bool operator==(const TableAllocator<U>&) const { return true; }
    template <typename U>
    bool operator!=(const TableAllocator<U>&) const { return false; }
};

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

    // The samples laid out again for the oscillators' reads: for each level and each pair of
    // neighbouring frames (f, f + 1), frame f's and frame f + 1's sample i side by side, for i from 0
    // to 1024, sample 1024 being sample 0 again. Four floats from pair i hold both frames' samples
    // i and i + 1, the frame's last sample included.
    static constexpr int pairStride = 2 * (frameSize + 1);             // floats per pair of frames
    static constexpr int levelPairStride = pairStride * (numFrames - 1);  // floats per level
    static constexpr int pairsSize = levelPairStride * numLevels;

    std::string name;          // UTF-8
    std::vector<float, TableAllocator<float>> data;  // index = level * levelSize + frame * frameSize + i
    std::vector<float, TableAllocator<float>> framePairs;  // index = level * levelPairStride + f * pairStride + 2i

    // Makes framePairs from data (totalSize samples).
    void layOutFramePairs()
    {
        framePairs.resize(pairsSize);
        for (int level = 0; level < numLevels; ++level)
            for (int f = 0; f + 1 < numFrames; ++f)
            {
                const float* a = frame(level, f);
                const float* b = frame(level, f + 1);
                float* out = framePairs.data() + level * levelPairStride + f * pairStride;
                for (int i = 0; i < frameSize; ++i)
                {
                    out[2 * i] = a[i];
                    out[2 * i + 1] = b[i];
                }
                out[2 * frameSize] = a[0];
                out[2 * frameSize + 1] = b[0];
            }
    }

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
