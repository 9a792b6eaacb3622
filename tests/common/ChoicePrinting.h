#pragma once

#include "Choices.h"

#include <ostream>

// Choices print in test messages as the numbers a sound stores for them.
inline std::ostream& operator<<(std::ostream& out, BankTable choice) { return out << choiceIndex(choice); }
inline std::ostream& operator<<(std::ostream& out, WarpMode choice) { return out << choiceIndex(choice); }
inline std::ostream& operator<<(std::ostream& out, FilterType choice) { return out << choiceIndex(choice); }
inline std::ostream& operator<<(std::ostream& out, LfoShape choice) { return out << choiceIndex(choice); }
