#pragma once

#include <juce_core/juce_core.h>

// How a float parameter's plain value is written as text.
enum class ValueUnit : int
{
    Percent = 0,
    Hertz = 1,
    Milliseconds = 2,
    Semitones = 3,
    Cents = 4,
    Integer = 5,
    SignedInteger = 6,
    Decimal = 7,
    BipolarPercent = 8
};

// The text of a plain parameter value. Integers round half to even; "+" marks values above 0.
juce::String formatParameterValue(float value, ValueUnit unit);

// The plain value of a typed text: only "-0123456789." are kept, then a number is read from the
// start (0 when there is none). Units in the text are not undone.
float parseParameterText(const juce::String& text);
