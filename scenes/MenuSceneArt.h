#pragma once
// The menu's own shapes, made in code: rounded panels and buttons, highlight rims and a
// vertical wash for the backdrop. White pictures: the image colour tints them.
#include <memory>

#include "engine/Assets.h"
#include "engine/Math.h"

namespace scenes::menuart {

using SpritePtr = std::shared_ptr<const engine::Sprite>;

// A filled rounded rectangle made for `size` canvas units.
SpritePtr Rounded(engine::Vector2 size, float radius);
// Only the rim of that shape, `thickness` canvas units wide.
SpritePtr Rim(engine::Vector2 size, float radius, float thickness);
// A tall strip from `top` through `middle` to `bottom`, stretched over what it covers.
SpritePtr VerticalWash(engine::Color top, engine::Color middle, engine::Color bottom);

}  // namespace scenes::menuart
