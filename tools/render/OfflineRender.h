#pragma once

#include "Patch.h"
#include "Wavetable.h"

#include <string>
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

// Writes 32-bit float stereo WAV; false when the file cannot be written.
bool writeWavFloat(const std::string& path, const StereoAudio& audio);

// Sets one Patch field by its name ("cutoff", "oscA.table", "lfo1.rate", "env1.attack", ...).
// Returns false for an unknown name.
bool setPatchField(Patch& patch, const std::string& name, float value);

// Names accepted by setPatchField.
std::vector<std::string> patchFieldNames();

// Measurements on one channel.
double rmsDb(const std::vector<float>& samples, size_t from, size_t to);
double fundamentalHz(const std::vector<float>& samples, size_t from, size_t to, float sampleRate);
}
