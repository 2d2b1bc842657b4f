#pragma once
// The card itself, before anything is printed on it: a rounded, softly shaded sheet with a thin
// border and clear corners. Faces and backs start from it so they line up exactly.
#include "assets/Raster.h"

namespace art {

// Card pictures are made at the size the 1080 x 1920 canvas draws them.
inline constexpr int kCardWidth = 240;
inline constexpr int kCardHeight = 336;
inline constexpr float kCardRadius = 18;

// The sheet, shaded from `top` to `bottom`, inside a border of `border`.
Canvas BlankCard(engine::Color top, engine::Color bottom, engine::Color border);

}  // namespace art
