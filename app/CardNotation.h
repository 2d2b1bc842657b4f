#pragma once
// Cards written as rank then suit: A 2 3 4 5 6 7 8 9 10 J Q K, then C D H S (10H, AS, 7C).
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "table/CardData.h"
#include "table/GameLogic.h"

namespace app {

std::string CardName(CardData::Number number, CardData::Suit suit);
std::optional<std::pair<CardData::Number, CardData::Suit>> ParseCard(std::string_view text);
// A deal's cards in deck order, by name.
nlohmann::json DeckNames(const GameLogic::DeckSerialized& deck);

}  // namespace app
