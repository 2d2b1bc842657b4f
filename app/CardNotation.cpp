/*
 * Turns card values into short text and back through two tables indexed by the enum values, so
 * both directions depend on Number running A to K from 0 and Suit running C, D, H, S.
 */
#include "app/CardNotation.h"

namespace app {

namespace {
constexpr const char* kRanks[13] = {"A", "2", "3", "4", "5", "6", "7",
                                    "8", "9", "10", "J", "Q", "K"};
constexpr char kSuits[4] = {'C', 'D', 'H', 'S'};
}  // namespace

std::string CardName(CardData::Number number, CardData::Suit suit) {
    return std::string(kRanks[static_cast<int>(number)]) + kSuits[static_cast<int>(suit)];
}

// The last character is the suit and all before it the rank, which lets "10H" split into "10"
// (index 9) and 'H' (index 2). Matching is exact, so "10h" and "1H" give nullopt.
std::optional<std::pair<CardData::Number, CardData::Suit>> ParseCard(std::string_view text) {
    if (text.size() < 2) return std::nullopt;
    std::string_view rank = text.substr(0, text.size() - 1);
    char suit = text.back();
    for (int s = 0; s < 4; ++s) {
        if (kSuits[s] != suit) continue;
        for (int r = 0; r < 13; ++r)
            if (rank == kRanks[r])
                return std::make_pair(static_cast<CardData::Number>(r),
                                      static_cast<CardData::Suit>(s));
    }
    return std::nullopt;
}

nlohmann::json DeckNames(const GameLogic::DeckSerialized& deck) {
    nlohmann::json names = nlohmann::json::array();
    for (const auto& c : deck.cardsSerialized)
        names.push_back(
            CardName(static_cast<CardData::Number>(c.number), static_cast<CardData::Suit>(c.suit)));
    return names;
}

}  // namespace app
