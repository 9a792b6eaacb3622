#include "PlainValue.h"

#include <cmath>

namespace
{
// How far either side of the direct conversion the search for an exact normalised value goes,
// in steps of one float.
constexpr int searchSteps = 16;

// The normalised value a parameter that keeps a snapped plain value reports after a write of n
// (JUCE's boolean keeps and reports n itself; for n of 0 or 1 both agree).
float reportedAfterWrite(const juce::RangedAudioParameter& parameter, float n)
{
    return parameter.convertTo0to1(parameter.convertFrom0to1(n));
}

// The plain value the value-tree state reads back after a write of n: it converts the
// parameter's reported normalised value.
float plainAfterWrite(const juce::RangedAudioParameter& parameter, float n)
{
    return parameter.convertFrom0to1(reportedAfterWrite(parameter, n));
}
} // namespace

float normalisedFor(const juce::RangedAudioParameter& parameter, float v)
{
    // Skewed ranges do not always map a plain value back onto itself, so the neighbours of the
    // direct conversion are tried in turn.
    float best = parameter.convertTo0to1(v);
    float bestError = std::abs(plainAfterWrite(parameter, best) - v);
    float up = best;
    float down = best;
    for (int i = 0; i < searchSteps && bestError > 0.0f; ++i)
    {
        up = std::min(1.0f, std::nextafter(up, 2.0f));
        down = std::max(0.0f, std::nextafter(down, -1.0f));
        for (const float n : { up, down })
        {
            const float error = std::abs(plainAfterWrite(parameter, n) - v);
            if (error < bestError)
            {
                best = n;
                bestError = error;
            }
        }
    }
    return best;
}

float plainValueAfterWrite(const juce::RangedAudioParameter& parameter, float value)
{
    return plainAfterWrite(parameter, normalisedFor(parameter, parameter.getNormalisableRange().snapToLegalValue(value)));
}

void setPlainValue(juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float value,
                   HostGesture gesture)
{
    auto* parameter = parameters.getParameter(id);
    if (parameter == nullptr || std::isnan(value))
        return;

    const float n = normalisedFor(*parameter, parameter->getNormalisableRange().snapToLegalValue(value));
    if (gesture == HostGesture::around)
        parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(n);
    if (gesture == HostGesture::around)
        parameter->endChangeGesture();
}

bool holdsPlainValue(juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float value)
{
    auto* parameter = parameters.getParameter(id);
    if (parameter == nullptr || std::isnan(value))
        return false;

    const float v = parameter->getNormalisableRange().snapToLegalValue(value);
    const float n = normalisedFor(*parameter, v);
    const float current = parameter->getValue();
    return parameters.getRawParameterValue(id)->load() == plainAfterWrite(*parameter, n)
           && (current == n || current == reportedAfterWrite(*parameter, n));
}
