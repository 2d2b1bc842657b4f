#pragma once
// Card backs: a white-bordered card with a printed panel, one pattern and colour per back.
#include <memory>
#include <string>
#include <vector>

#include "assets/CardBlank.h"
#include "engine/Assets.h"

namespace art {

inline constexpr size_t kCardBackCount = 5;
std::vector<std::shared_ptr<const engine::Sprite>> MakeCardBacks();
// The back `which` of those (below kCardBackCount), alone: the same pixels.
std::shared_ptr<const engine::Sprite> MakeCardBack(size_t which);

// The printed panel sits inside a white margin of kBackInset pixels.
inline constexpr int kBackInset = 10;
inline constexpr int kBackPanelWidth = kCardWidth - 2 * kBackInset;
inline constexpr int kBackPanelHeight = kCardHeight - 2 * kBackInset;

struct BackDesign {
    const char* name;
    engine::Color (*pattern)(float x, float y);  // panel pixels, from its top-left corner
    void (*emblem)(Canvas& card);                // drawn over the card afterwards, or none
};

// One back of `design`, named `name`.
std::shared_ptr<const engine::Sprite> PrintBack(const BackDesign& design, std::string name);

}  // namespace art
