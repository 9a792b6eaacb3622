#pragma once

#include "ParameterTable.h"

#include <juce_core/juce_core.h>

// The choice names the parameters offer and the editor shows. The index of an entry is the
// number stored by its parameter. Each list is built once, on first use, and never changes.
// The lists of the choices the engine names (Choices.h) hold one entry per choice, in its order.
const juce::StringArray& wavetableNames();
const juce::StringArray& warpModeNames();
const juce::StringArray& filterTypeNames();
const juce::StringArray& lfoShapeNames();
const juce::StringArray& lfoSyncNames();
const juce::StringArray& laneRateNames();
const juce::StringArray& delayTimeNames();
// Index 0 is "no source"; index i > 0 is the engine's source i - 1.
const juce::StringArray& modSourceNames();
const juce::StringArray& modDestinationNames();
// The list a choice parameter offers; empty for ChoiceList::none.
const juce::StringArray& choiceListNames(ChoiceList list);

// A stored number as an int, toward zero, as choices, steps and hits are read: a value that is no
// number reads 0, huge ones are held within +-1e9.
int truncatedToInt(double value);

// The choice a choice parameter's plain value names, read toward zero (choiceAt).
template <typename Choice>
Choice choiceOf(double plain)
{
    return choiceAt<Choice>(truncatedToInt(plain));
}
