// libFuzzer target for the stored-state reader (parseStateBlock).
//
// Not part of the default build or of CI. It needs clang with the libFuzzer runtime and
// builds only juce_core and the engine's parameter table besides the reader:
//
//   cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
//         -DVELMORAN_FUZZ=ON -DVELMORAN_WITH_JUCE=OFF -DVELMORAN_BENCH=OFF
//   cmake --build build-fuzz --target velmoran_state_fuzzer -j4
//   mkdir -p build-fuzz/corpus
//   build-fuzz/tests/fuzz/velmoran_state_fuzzer_artefacts/Release/velmoran_state_fuzzer \
//         build-fuzz/corpus tests/fuzz/seeds -dict=tests/fuzz/state.dict \
//         -max_len=65536 -timeout=10 -rss_limit_mb=2048 -max_total_time=600
//
// The target runs under AddressSanitizer and UndefinedBehaviorSanitizer. A crash, a
// sanitizer report, a hang beyond -timeout or memory beyond -rss_limit_mb stops the run and
// leaves the input as crash-*, timeout-* or oom-* in the working directory; run the target
// with that file as its only argument to reproduce it. New corpus entries land in the first
// directory; tests/fuzz/seeds holds a small state block to start from.
#include "ParameterTable.h"
#include "StateBlock.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace
{
void require(bool condition)
{
    if (!condition)
        std::abort();
}
}

// Most mutations work on the XML text and rewrite the header around it, so that inputs get
// past the magic and length checks into the parser; every fourth one mutates the raw bytes.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    if (seed % 4 == 0 || size < 9 || maxSize < 10)
        return LLVMFuzzerMutate(data, size, maxSize);

    const size_t textSize = LLVMFuzzerMutate(data + 8, size - 9, maxSize - 9);
    const auto length = (uint32_t) textSize;
    const uint8_t header[8] = { 'V', 'C', '2', '!', (uint8_t) length, (uint8_t) (length >> 8), (uint8_t) (length >> 16),
                                (uint8_t) (length >> 24) };
    std::memcpy(data, header, sizeof(header));
    data[8 + textSize] = 0;
    return textSize + 9;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;
    const auto state = parseStateBlock(data, (int) size);
    if (!state)
        return 0;

    require(!state->uiScale || std::isfinite(*state->uiScale));
    require(!state->values.empty());
    for (const auto& entry : state->values)
        require(std::isfinite(entry.second) && findParameterRow(entry.first.toStdString()) != nullptr);

    // The reader is a pure function of the bytes.
    const auto again = parseStateBlock(data, (int) size);
    require(again && again->name == state->name && again->index == state->index
            && again->uiScale == state->uiScale && again->values == state->values);
    return 0;
}
