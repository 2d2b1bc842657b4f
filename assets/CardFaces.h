#pragma once
// The 52 card faces: corner indices in two opposite corners, classic pip layouts for the number
// cards, one large suit for the aces and a crowned letter on a framed plate for the courts.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Math.h"

namespace art {

inline constexpr engine::Color kRedInk{0.80f, 0.09f, 0.14f, 1};
inline constexpr engine::Color kBlackInk{0.10f, 0.10f, 0.13f, 1};

// The ink of each suit, in face-index order (Clubs, Diamonds, Hearts, Spades).
using SuitInks = std::array<engine::Color, 4>;
inline constexpr SuitInks kTwoColourInks{kBlackInk, kRedInk, kRedInk, kBlackInk};
// A suit told by its colour alone, for players who tell red from black poorly: clubs green,
// diamonds blue, hearts red, spades black.
inline constexpr SuitInks kFourColourInks{engine::Color{0.05f, 0.52f, 0.20f, 1},
                                          engine::Color{0.10f, 0.32f, 0.80f, 1}, kRedInk,
                                          kBlackInk};

// Face-index order: Clubs Ace to King, then Diamonds, Hearts, Spades. Letters come from the
// DejaVu faces in `fontFolders`; without them the faces are made without letters.
std::vector<std::shared_ptr<const engine::Sprite>> MakeCardFaces(
    const std::vector<std::string>& fontFolders, const SuitInks& inks = kTwoColourInks);

}  // namespace art
