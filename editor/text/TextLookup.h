#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// True while the editor shows English. Shared by every editor of the process.
bool& englishSelected();

// False until the first editor has chosen the language; texts are translated only
// while this and englishSelected() are both true.
extern bool languageResolved;

// The English text of a Swedish editor text when English is active, else the text itself.
// A text padded with whitespace is matched by its trimmed core, and the padding is kept.
// Call it as ::translate: with a juce::String argument, argument-dependent lookup would also
// find juce::translate and make the call ambiguous.
juce::String translate(const juce::String& text);

// The same for a UTF-8 C string; a null pointer reads as the empty text.
juce::String translate(const char* utf8);

// Re-sets the button, label, combo-box and tooltip texts of a component and all of its
// descendants through translate(). Does nothing unless English is active.
void translateComponentTree(juce::Component& component);
