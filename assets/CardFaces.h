#pragma once
// The 52 card faces: corner indices in two opposite corners, classic pip layouts for the number
// cards, one large suit for the aces and a crowned letter on a framed plate for the courts.
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Math.h"

namespace art {

inline constexpr engine::Color kRedInk{0.80f, 0.09f, 0.14f, 1};
inline constexpr engine::Color kBlackInk{0.10f, 0.10f, 0.13f, 1};

// Face-index order: Clubs Ace to King, then Diamonds, Hearts, Spades. Letters come from the
// DejaVu faces in `fontFolders`; without them the faces are made without letters.
std::vector<std::shared_ptr<const engine::Sprite>> MakeCardFaces(
    const std::vector<std::string>& fontFolders);

}  // namespace art
