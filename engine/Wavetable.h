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

    std::string name;          // UTF-8
    std::vector<float, TableAllocator<float>> data;  // index = level * levelSize + frame * frameSize + i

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
