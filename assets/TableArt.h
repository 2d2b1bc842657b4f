#pragma once
// The table under the cards: felt backgrounds, the empty slots of the lanes and the stock, the
// glow that marks a target, and the soft shadow a lifted card casts.
#include <memory>
#include <vector>

#include "engine/Assets.h"

namespace art {

// Portrait felt, `width` x `height` pixels, one picture per colour of cloth.
std::vector<std::shared_ptr<const engine::Sprite>> MakeBackgrounds(int width, int height);

// Card-sized slots: an empty lane, the stock that can be turned, the stock that cannot.
std::shared_ptr<const engine::Sprite> MakeLaneSlot();
std::shared_ptr<const engine::Sprite> MakeStockEnabled();
std::shared_ptr<const engine::Sprite> MakeStockBlocked();
// A gold glow around a card-sized rectangle; `kHighlightMargin` pixels larger on every side.
inline constexpr int kHighlightMargin = 24;
std::shared_ptr<const engine::Sprite> MakeHighlightFrame();
// A blurred card silhouette, `kShadowMargin` pixels larger than a card on every side.
inline constexpr int kShadowMargin = 16;
std::shared_ptr<const engine::Sprite> MakeCardShadow();

}  // namespace art
