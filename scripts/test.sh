#!/usr/bin/env bash
# Sets up what is missing, builds everything the tests need and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR=${BUILD_DIR:-build/release}
JOBS=${JOBS:-$(nproc)}

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" -j "$JOBS"

cd "$BUILD_DIR"
# Editor tests need a display; a virtual one is used when none is present.
CTEST_ARGS=(--output-on-failure -j "$JOBS")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1920x1080x24" ctest "${CTEST_ARGS[@]}"
else
  ctest "${CTEST_ARGS[@]}"
fi
