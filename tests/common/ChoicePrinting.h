#pragma once

#include "Choices.h"

#include <optional>
#include <ostream>

// Choices print in test messages as their indices.
inline std::ostream& operator<<(std::ostream& out, BankTable choice) { return out << choiceIndex(choice); }
inline std::ostream& operator<<(std::ostream& out, WarpMode choice) { return out << choiceIndex(choice); }
inline std::ostream& operator<<(std::ostream& out, FilterType choice) { return out << choiceIndex(choice); }
inline std::ostream& operator<<(std::ostream& out, LfoShape choice) { return out << choiceIndex(choice); }
inline std::ostream& operator<<(std::ostream& out, LaneRate choice) { return out << choiceIndex(choice); }

// No filter type (the drive and warmth stages alone) prints as "none".
inline std::ostream& operator<<(std::ostream& out, std::optional<FilterType> type)
{
    return type ? out << *type : out << "none";
}
