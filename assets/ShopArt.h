#pragma once
// The pictures the shop sells: card backs and table backgrounds beyond the ones built into the
// game. The services paint them once into their file store; the game downloads them.
#include <memory>
#include <vector>

#include "engine/Assets.h"

namespace art {

// Card backs the size of the built-in ones, one per design.
std::vector<std::shared_ptr<const engine::Sprite>> MakeShopBacks();
// Table backgrounds, `width` x `height` pixels: design `k` of ShopBackgroundCount(). One at a
// time, since a full-size picture takes a while to paint.
int ShopBackgroundCount();
std::shared_ptr<const engine::Sprite> MakeShopBackground(int k, int width, int height);
// A smaller copy for the shop's list, each pixel the average of the pixels it covers.
std::shared_ptr<const engine::Sprite> MakeMiniature(const engine::Sprite& picture, int width,
                                                    int height);

}  // namespace art
