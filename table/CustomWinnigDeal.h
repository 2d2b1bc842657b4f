#pragma once
// The deal of an ordinary match (neither the daily challenge nor time attack), following the
// player's deal settings: a winnable deal of the player's complexity for the player's share of
// deals, a random deal for the rest.
#include "engine/Component.h"

class GameLogic;

class CustomWinnigDeal : public engine::ComponentOf<CustomWinnigDeal> {
public:
    // What the settings are before the player has chosen any.
    static constexpr int kWinningDealDefault = 70;
    static constexpr int kComplexityDefault = 30;

    // The share of winnable deals this table was set to (percent), as the last deal used it.
    int WinningDealValue = kWinningDealDefault;

    // Deals into the match: one shared draw r from 0 to 70; a share below r gives a random
    // deal, else a winnable one. A share of 70 or more always deals a winnable deal.
    static void Deal(GameLogic& logic, int randomSeed);
};
