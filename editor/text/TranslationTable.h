#pragma once

#include <cstddef>

// One Swedish text of the editor and its English counterpart, both UTF-8.
struct TranslationPair
{
    const char* swedish;
    const char* english;
};

constexpr std::size_t translationPairCount = 115;

// Every pair the English interface knows; no Swedish text occurs twice.
extern const TranslationPair translationPairs[translationPairCount];
