#pragma once

#include "Patch.h"
#include "SynthEngine.h"
#include "Voice.h"
#include "Wavetable.h"

#include <optional>
#include <vector>

// The engine's stages one sample (or one voice) at a time, written out over the stretch forms the
// engine renders with, for tests that drive a single stage and for comparing the stretch forms
// against calls made sample by sample.

// The voice's modulation step as the engine runs it, on rhythm-lane caches of the tests' own (any
// voice may share them, as the engine's voices do).
void updateModulation(Voice& voice, const Patch& patch, float bpm, double beat, float wheel);

// One voice alone over count samples, added to left and right: its chunks, its filter, its amplifier;
// the kernels on vectors of the given width, as an engine's.
void renderVoice(Voice& voice, const Patch& patch, const WavetableBank& bank, float bpm, double beat, float wheel,
                 float* left, float* right, int count, VectorWidth width = widestVectorWidth());

// One oscillator of the voice (A, or B when isB) for one sample at the voice's frequency, with the
// modulated inputs given, added to accLeft and accRight. B leaves its first copy's value as the FM
// source; A's FM warp reads the one B left.
void renderOscillatorSample(Voice& voice, const OscSettings& osc, const WavetableBank& bank, float position,
                            float warpAmount, float pitch, float level, bool isB, float& accLeft, float& accRight,
                            VectorWidth width = widestVectorWidth());

// The voice's filter of a type, or of none (the drive and warmth stages alone), on one sample of one
// channel, with the cutoff, resonance and drive of its destination values, its filter coefficient
// and the patch's warmth; the other channel's state stays as it is.
float filterSample(Voice& voice, const Patch& patch, std::optional<FilterType> type, float x, int channel,
                   VectorWidth width = widestVectorWidth());

// Every filter type, then none.
std::vector<std::optional<FilterType>> filterTypesAndNone();

// The effect chain on one sample pair.
void effectsSample(SynthEngine& engine, const Patch& patch, float bpm, float& left, float& right);
