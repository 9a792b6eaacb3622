#!/usr/bin/env bash
# Sets up what is missing, builds everything the tests need and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR=${BUILD_DIR:-build/release}
JOBS=${JOBS:-$(nproc)}

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" -j "$JOBS"

# The engine's tests once more, built with Clang: the engine must build and sound the same with both
# compilers.
CLANG_BUILD_DIR=${CLANG_BUILD_DIR:-build/clang}
cmake -S . -B "$CLANG_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMORAN_WITH_JUCE=OFF -DVELMORAN_BENCH=OFF
cmake --build "$CLANG_BUILD_DIR" -j "$JOBS" --target velmoran_engine_tests

# Editor tests need a display; a virtual one is used when none is present.
CTEST_ARGS=(--output-on-failure -j "$JOBS")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$BUILD_DIR" "${CTEST_ARGS[@]}"
else
  ctest --test-dir "$BUILD_DIR" "${CTEST_ARGS[@]}"
fi
ctest --test-dir "$CLANG_BUILD_DIR/tests/engine" "${CTEST_ARGS[@]}"
