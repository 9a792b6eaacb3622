#pragma once

#include "ParameterTable.h"

#include <juce_core/juce_core.h>

// The text of a plain parameter value. Integers round half to even; "+" marks values above 0.
juce::String formatParameterValue(float value, ValueUnit unit);

// The plain value of a typed text: only "-0123456789." are kept, then a number is read from the
// start (0 when there is none). Units in the text are not undone.
float parseParameterText(const juce::String& text);
