#pragma once

#include "ParameterTable.h"

#include <juce_core/juce_core.h>

class VelmoranProcessor;

// Variations a musician asks for from the header and the section dice. Each one is one undo
// step (VelmoranProcessor::applyEdit): it draws from the patch generator in the category of the
// loaded sound, writes the drawn values into the parameters inside host change gestures, hands
// the sound to the audio thread at once and renames it, so the editor's header follows.


// IDs of the parameters a section die re-rolls; empty for an unknown section. The on switches
// of the oscillators and the filter, the envelopes, the macros and the output level belong to
// no section.
juce::StringArray sectionParameterIds(int section);

// The movement of a sound: LFOs, rhythm lanes with "magi", and the modulation routes.
juce::StringArray movementParameterIds();

// The name a variation of a sound gets: one trailing "*", never two.
juce::String variedName(const juce::String& name);

// The name of a completely new random sound of a category, e.g. "Slumpat BAS".
juce::String randomSoundName(int category);

// True for the name of a random sound or a variation of one ("Slumpat BAS", "Slumpat BAS*").
bool isRandomSoundName(const juce::String& name);

// Category (0-7) of the factory sound loaded last.
int currentCategory(const VelmoranProcessor& processor);

// A seed for the generator from the system's random source.
int randomVariationSeed();

// A whole new sound of the current category at the bank's loudness (tunedRandomPatch): every
// parameter but "bpm".
void randomizeSound(VelmoranProcessor& processor, int seed);

// New movement for the same basic sound: LFOs, rhythm lanes, "magi" and routes.
void kickSound(VelmoranProcessor& processor, int seed);

// Re-rolls one section; an unknown section changes nothing and keeps no snapshot.
void rerollSection(VelmoranProcessor& processor, int section, int seed);

// The new-magic die: "magi" anew within 0.25-0.9 and each lane's rotation anew within its steps (0
// for a lane without steps). Draws "magi" first, then the lanes' rotations in lane order.
void rollNewMagic(VelmoranProcessor& processor, juce::Random& random);

// "Rensa": every route slot's source to none; destinations and amounts stay.
void clearRoutes(VelmoranProcessor& processor);
