#pragma once

#include "NoteRender.h"
#include "ParameterTable.h"
#include "Patch.h"

#include <optional>
#include <string>
#include <vector>

// Tools around the offline rendering of NoteRender.h: WAV files, patch fields by name, measurements.
namespace offline
{
// Writes 32-bit float stereo WAV; false when the file cannot be written.
bool writeWavFloat(const std::string& path, const StereoAudio& audio);

// Sets one Patch field by its name in the parameter table ("cutoff", "oscA.table", "lfo1.rate",
// "env1.attack", ...), in the field's own unit (seconds, beats). Returns false for an unknown name.
bool setPatchField(Patch& patch, const std::string& name, float value);

// The values the named field takes, in its own unit, as its parameter's range gives them;
// nothing for a name setPatchField does not know.
std::optional<FieldRange> patchFieldRange(const std::string& name);

// Names accepted by setPatchField, sorted.
std::vector<std::string> patchFieldNames();

// Measurements on one channel.
double rmsDb(const std::vector<float>& samples, size_t from, size_t to);
double fundamentalHz(const std::vector<float>& samples, size_t from, size_t to, float sampleRate);
}
