#!/usr/bin/env python3
"""Compares exports of the same session and finds where a step to silence is heard in each.

Usage: compare_exports.py <written step, in samples> a.wav b.wav ...
Reads 32-bit float WAV, as ardour_export.lua writes it. Exits 0 when every file equals the first bit for bit.
"""
import struct
import sys

SILENT = 1.0e-5


def read_wav(path):
    """Interleaved samples and the channel count."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(path + " is not a WAV file")
    fmt = frames = None
    pos = 12
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk == b"fmt ":
            fmt = body
        elif chunk == b"data":
            frames = body
        pos += 8 + size + (size & 1)
    tag, channels, _, _, _, bits = struct.unpack_from("<HHIIHH", fmt)
    if tag == 0xFFFE:  # extensible: the sub-format's first two bytes say which
        tag = struct.unpack_from("<H", fmt, 24)[0]
    if tag == 3 and bits == 32:
        return list(struct.unpack("<%df" % (len(frames) // 4), frames)), channels
    raise ValueError("%s: unsupported format %d, %d bits" % (path, tag, bits))


def silent_from(samples, channels):
    """The first frame from which every later frame is silent."""
    frame = len(samples) // channels
    while frame > 0 and all(abs(s) < SILENT for s in samples[(frame - 1) * channels:frame * channels]):
        frame -= 1
    return frame


def peak(samples, channels, start, end):
    return max((abs(s) for s in samples[start * channels:end * channels]), default=0.0)


def drops_at(samples, channels, step, window=64):
    """The first window from a tenth of a second before the step on whose peak is below a tenth of
    the peak over the tenth of a second before that."""
    span = 4800
    level = peak(samples, channels, max(0, step - 2 * span), step - span)
    for start in range(step - span, len(samples) // channels, window):
        if peak(samples, channels, start, start + window) < 0.1 * level:
            return start
    return len(samples) // channels


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    step = int(sys.argv[1])
    paths = sys.argv[2:]
    renders = [read_wav(p) for p in paths]
    first, channels = renders[0]
    for path, (samples, ch) in zip(paths, renders):
        drop, silent = drops_at(samples, ch, step), silent_from(samples, ch)
        print("%s: %d frames; below a tenth from frame %d (%+d from the written step), silent from %d (%+d)"
              % (path, len(samples) // ch, drop, drop - step, silent, silent - step))
    same = True
    for path, (samples, ch) in zip(paths[1:], renders[1:]):
        if ch == channels and samples == first:
            print("%s equals %s bit for bit" % (path, paths[0]))
            continue
        same = False
        differ = next((i for i, (a, b) in enumerate(zip(first, samples)) if a != b), min(len(first), len(samples)))
        print("%s differs from %s from frame %d" % (path, paths[0], differ // channels))
    sys.exit(0 if same else 1)


if __name__ == "__main__":
    main()
