#!/usr/bin/env bash
# Sets up what is missing, builds the instrument, installs the VST3 bundle for the
# current user and starts the standalone program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR=${BUILD_DIR:-build/release}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" -j "$(nproc)" --target VELMORAN_Standalone VELMORAN_VST3

ARTEFACTS="$BUILD_DIR/plugin/VELMORAN_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/VELMORAN.vst3"
cp -r "$ARTEFACTS/VST3/VELMORAN.vst3" "$HOME/.vst3/"
echo "VST3 bundle installed in $HOME/.vst3/VELMORAN.vst3"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY is not set): the standalone program needs a desktop session." >&2
  echo "Built: $ARTEFACTS/Standalone/VELMORAN" >&2
  exit 1
fi

exec "$ARTEFACTS/Standalone/VELMORAN"
