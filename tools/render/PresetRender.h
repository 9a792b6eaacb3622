#pragma once

#include "OfflineRender.h"

#include <functional>
#include <optional>

// Renders notes of factory sound `index` through the plug-in's processor, as a host would.
// `adjust` changes the sound's Patch before it reaches the processor's parameters; a given
// `bpm` sets the processor's internal tempo.
offline::StereoAudio renderPresetThroughProcessor(int index, const std::function<void(Patch&)>& adjust,
                                                  std::optional<float> bpm,
                                                  const std::vector<offline::NoteEvent>& notes, float sampleRate,
                                                  double tailSeconds);
