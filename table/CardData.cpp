/*
 * Turns ranks and suits into English names through tables indexed by enum value; a value outside
 * the table comes back as its digits.
 */
#include "table/CardData.h"

#include <array>

namespace {
// The order must follow Number, which starts at 0: value 6 gives "Seven", the exact text lane
// scoring compares when it looks for three sevens.
constexpr std::array<const char*, 13> kNumberNames = {"Ace",  "Two",   "Three", "Four", "Five",
                                                      "Six",  "Seven", "Eight", "Nine", "Ten",
                                                      "Jack", "Queen", "King"};
constexpr std::array<const char*, 4> kSuitNames = {"Clubs", "Diamonds", "Hearts", "Spades"};

// A value outside the enumeration (a corrupt record) prints as its number.
template <size_t N>
std::string NameOf(const std::array<const char*, N>& names, int value) {
    if (value < 0 || value >= static_cast<int>(N)) return std::to_string(value);
    return names[static_cast<size_t>(value)];
}
}  // namespace

std::string CardData::NumberName(Number n) {
    return NameOf(kNumberNames, static_cast<int>(n));
}

std::string CardData::SuitName(Suit s) {
    return NameOf(kSuitNames, static_cast<int>(s));
}
