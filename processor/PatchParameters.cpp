#include "PatchParameters.h"

#include <cmath>

PlainValueReader::PlainValueReader(const juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    if (auto* parameter = parameters.getParameter(id))
    {
        raw = parameters.getRawParameterValue(id);
        start = parameter->getNormalisableRange().start;
        end = parameter->getNormalisableRange().end;
        fallback = parameter->convertFrom0to1(parameter->getDefaultValue());
    }
}

float PlainValueReader::read() const
{
    if (raw == nullptr)
        return 0.0f;
    const float value = raw->load();
    return std::isnan(value) ? fallback : juce::jlimit(start, end, value);
}

// JUCE's value-tree listeners hear of a change after the value is kept, where a listener on
// the parameter itself may be called before: the count must never run ahead of the value.
PatchParameters::PatchParameters(juce::AudioProcessorValueTreeState& p) : parameters(p)
{
    const auto& ids = patchParameterIds();
    for (size_t i = 0; i < readers.size(); ++i)
    {
        readers[i] = PlainValueReader(parameters, ids[i]);
        parameters.addParameterListener(ids[i], this);
    }
}

PatchParameters::~PatchParameters()
{
    for (const auto& id : patchParameterIds())
        parameters.removeParameterListener(id, this);
}

void PatchParameters::readPatch(Patch& patch) const
{
    std::array<float, patchParameterCount> values;
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = readers[i].read();
    readPatchFromValues(patch, values.data());
}

void PatchParameters::parameterChanged(const juce::String&, float)
{
    ++changes;
}
