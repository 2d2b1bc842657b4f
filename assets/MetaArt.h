#pragma once
// Pictures of the meta-game: the coin, the calendar's day cell with its win tick and crown, and
// the daily bonus's boxes (waiting, the next one to claim, claimed) with the coins inside.
// Painted in code on first draw, like the rest of the theme.
#include "assets/Theme.h"

namespace theme {

SpritePtr Coin();          // 96 x 96, a gold coin with a raised rim
SpritePtr DayCell();       // 128 x 128, a light rounded cell, tinted by its image colour
SpritePtr DayChosen();     // 156 x 156, a gold ring round the chosen day's cell
SpritePtr WinMark();       // 96 x 96, a green tick in a ring
SpritePtr CrownMark();     // 96 x 96, a gold crown
SpritePtr BoxDefault();    // 200 x 200, a closed box
SpritePtr BoxShadow();     // 200 x 200, the closed box lit: the next bonus to claim
SpritePtr BoxUnlocked();   // 200 x 200, the box opened
SpritePtr CoinsInBox();    // 120 x 90, a little heap of coins

}  // namespace theme
