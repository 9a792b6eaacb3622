#pragma once

#include "Patch.h"
#include "Wavetable.h"

#include <vector>

// Offline rendering of notes through the engine, for listening and for measurements.
namespace offline
{
struct NoteEvent
{
    int note = 69;
    int velocity = 100;
    double startSeconds = 0.0;
    double lengthSeconds = 1.0;
};

struct StereoAudio
{
    float sampleRate = 48000.0f;
    std::vector<float> left, right;
};

// Renders the notes (each released after its length), plus tailSeconds after the last release.
StereoAudio renderNotes(const Patch& patch, const WavetableBank& bank, const std::vector<NoteEvent>& notes,
                        float sampleRate, float bpm, double tailSeconds);
}
