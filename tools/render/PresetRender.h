#pragma once

#include "OfflineRender.h"

// Renders notes of factory sound `index` through the plug-in's processor, as a host would.
offline::StereoAudio renderPresetThroughProcessor(int index, const std::vector<offline::NoteEvent>& notes,
                                                  float sampleRate, double tailSeconds);
