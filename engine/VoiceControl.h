#pragma once

#include "SynthEngine.h"

#include <cstdint>

// MIDI handling between rendered pieces: voice choice, note on/off and the modulation wheel.
// Plain functions on the engine, shared by the processor and offline rendering.

// Index of the voice a new note takes: voice 0 in mono, else the first silent one, else the oldest.
int chooseVoice(const SynthEngine& engine, bool mono);

void noteOn(SynthEngine& engine, const Patch& patch, int note, int velocityByte);
void noteOff(SynthEngine& engine, int note);

// Handles one raw MIDI message; the channel is ignored. Controller 1 sets the engine's mod wheel.
void handleMidiMessage(SynthEngine& engine, const Patch& patch, const uint8_t* data, int size);
