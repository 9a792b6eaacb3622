/*
 * Turns a parameter's plain value into display text by its unit, and reads typed text back into a
 * plain value; each unit case builds its text from whole-number rounding, fixed decimals and a "+"
 * prefix.
 */
#include "ValueTexts.h"

namespace
{
// juce::roundToInt sends exact halves to the even neighbour.
juce::String nearest(float v)
{
    return juce::String(juce::roundToInt(static_cast<double>(v)));
}

juce::String decimals(float v, int places)
{
    return juce::String(static_cast<double>(v), places);
}

juce::String signPrefix(float v)
{
    return v > 0.0f ? "+" : "";
}
}

juce::String formatParameterValue(float v, ValueUnit unit)
{
    switch (unit)
    {
        case ValueUnit::Percent:
            return nearest(v * 100.0f) + " %";
        case ValueUnit::Hertz:
            // Three ranges: 1234 Hz shows as 1.2 kHz, values below 10 Hz keep two decimals, and
            // the rest round to whole hertz, so 440.4 gives 440 Hz.
            if (v >= 1000.0f)
                return decimals(v / 1000.0f, 1) + " kHz";
            if (v < 10.0f)
                return decimals(v, 2) + " Hz";
            return nearest(v) + " Hz";
        case ValueUnit::Milliseconds:
            if (v >= 1000.0f)
                return decimals(v / 1000.0f, 2) + " s";
            return nearest(v) + " ms";
        case ValueUnit::Semitones:
            return signPrefix(v) + nearest(v) + " st";
        case ValueUnit::Cents:
            return signPrefix(v) + nearest(v) + " c";
        case ValueUnit::Integer:
            return nearest(v);
        case ValueUnit::SignedInteger:
            return signPrefix(v) + nearest(v);
        case ValueUnit::BipolarPercent:
            return signPrefix(v) + nearest(v * 100.0f) + " %";
        case ValueUnit::Decimal:
        default:
            return decimals(v, 2);
    }
}

float parseParameterText(const juce::String& text)
{
    // Typing "+7 st" keeps "7" and gives 7, while "50 %" gives 50, not the 0.5 that shows as 50 %.
    return static_cast<float>(text.retainCharacters("-0123456789.").getDoubleValue());
}
