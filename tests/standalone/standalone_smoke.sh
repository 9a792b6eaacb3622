#!/usr/bin/env bash
# Starts the standalone program on a (virtual) display with no audio device, checks that its
# window with the editor appears, then asks it to quit with a signal (SIGINT unless named) and
# expects a clean exit as after closing the window: the settings file holds the audio setup and
# the sound (with the window size).
# Usage: standalone_smoke.sh /path/to/VELMORAN [INT|TERM|HUP]
set -u
program=$1
signal=${2:-INT}

# A display of its own, so windows of tests running beside it cannot be mistaken for ours.
if [ -z "${VELMORAN_SMOKE_DISPLAY:-}" ]; then
  VELMORAN_SMOKE_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# The program leaves ignored signals ignored (as under nohup); start it with them at their defaults.
HOME=$home XDG_CONFIG_HOME=$home/.config env --default-signal=TERM,HUP "$program" > "$home/out.log" 2>&1 &
pid=$!

# The window holds the editor once it reaches at least the smallest editor size (60 % of
# 1280 x 820); it may first appear at a placeholder size.
window=""
width=0
height=0
for _ in $(seq 1 100); do
  window=$(xwininfo -root -tree 2>/dev/null | grep -E '"VELMORAN"' | head -n 1)
  if [ -n "$window" ]; then
    size=$(echo "$window" | grep -oE '[0-9]+x[0-9]+\+' | head -n 1 | tr -d '+')
    width=${size%x*}
    height=${size#*x}
    [ "${width:-0}" -ge 768 ] && [ "${height:-0}" -ge 492 ] && break
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "FAILED: the program ended before showing its window"; cat "$home/out.log"; exit 1
  fi
  sleep 0.2
done
echo "window: $window"
failed=0
if [ -z "$window" ]; then
  echo "FAILED: no VELMORAN window after 20 s"; kill -9 "$pid"; exit 1
fi
if [ "${width:-0}" -lt 768 ] || [ "${height:-0}" -lt 492 ]; then
  echo "FAILED: window ${width}x${height} is smaller than the editor"; failed=1
fi

sleep 1
kill -"$signal" "$pid"
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAILED: still running 10 s after being asked to quit"; kill -9 "$pid"; exit 1
fi
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
  echo "FAILED: exit status $status"; cat "$home/out.log"; failed=1
fi
settings=$home/.config/VELMORAN.settings
for key in audioSetup filterState; do
  if ! grep -q "name=\"$key\"" "$settings" 2>/dev/null; then
    echo "FAILED: no $key in $settings after SIG$signal"; failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$failed"
