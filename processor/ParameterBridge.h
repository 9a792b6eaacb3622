#pragma once

#include "ParameterTable.h"
#include "Patch.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>
#include <vector>

// The plain value of a parameter by ID (0 for an unknown ID).
using ParameterGetter = std::function<float(const juce::String& id)>;
// Sets a parameter by ID to a plain value.
using ParameterSetter = std::function<void(const juce::String& id, float value)>;

// The number of parameters a patch is read from: every row of the parameter table but the last,
// "bpm".
constexpr size_t patchParameterCount = parameterCount - 1;
// Their IDs, in the order readPatchFromValues takes their values.
const std::vector<juce::String>& patchParameterIds();

// Fills every field of the patch from plain values in the order of patchParameterIds and
// rebuilds its route list from the sixteen modulation slots (slots without a source add
// nothing). Builds no string and, once the route list has its room, allocates nothing.
void readPatchFromValues(Patch& patch, const float* values);

// The same, each value asked for by ID. "bpm" is not part of a patch.
void readPatchFromParameters(Patch& patch, const ParameterGetter& get);

// Plain values for parameters by ID, in the order they are to be written.
using ParameterValues = std::vector<std::pair<juce::String, float>>;

// Writes every field of the patch into the parameters; the first sixteen routes fill the slots
// in order, the remaining slots are emptied.
void writePatchToParameters(const Patch& patch, const ParameterSetter& set);

// The values writePatchToParameters would write for the patch, in its order.
ParameterValues parameterValuesOf(const Patch& patch);
