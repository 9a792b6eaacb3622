#!/bin/sh
# Exports a held VELMORAN note twice through Ardour 7 headless, with the level stepping to 0 at
# sample 48000, and compares the two files. Needs Debian's ardour and python3.
# Usage: bench/host/ardour_export.sh /path/VELMORAN.vst3 <output folder>
set -eu
[ $# -eq 2 ] || { echo "usage: $0 /path/VELMORAN.vst3 <output folder>" >&2; exit 2; }
bundle=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
here=$(dirname "$(realpath "$0")")

# A home of its own: Ardour's settings, plug-in cache and VST3 folder stay out of the user's.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME/.vst3"
ln -s "$bundle" "$HOME/.vst3/VELMORAN.vst3"
# ardour7-lua reads the plug-in cache only; the scanner fills it.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$HOME/.vst3/VELMORAN.vst3"

rm -f "$out"/export-*.wav
VELMORAN_SESSION_DIR="$work/session" VELMORAN_EXPORT_DIR="$out" ardour7-lua "$here/ardour_export.lua"
python3 "$here/compare_exports.py" 48000 "$out"/export-1.wav "$out"/export-2.wav
