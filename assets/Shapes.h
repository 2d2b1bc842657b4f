#pragma once
// The vector shapes the art is made of: distances for rounded boxes and strokes, inside tests
// for the four suits and the court crowns. Suits and crowns live in a unit box (x and y from -1
// to 1, y up) and are rasterised at whatever size a picture needs.
#include "assets/Raster.h"

namespace art {

// Face-index order of the suits.
enum class Suit { Clubs, Diamonds, Hearts, Spades };

// Signed distance to a box centred at (cx, cy) with half sizes (hx, hy) and corner radius r.
float RoundedBoxDistance(float x, float y, float cx, float cy, float hx, float hy, float r);
// Signed distance to a line segment of half-thickness `half` with round ends.
float CapsuleDistance(float x, float y, float ax, float ay, float bx, float by, float half);

bool InsideSuit(Suit suit, float x, float y);
// An anti-aliased suit symbol `height` pixels tall, trimmed to its ink.
Mask SuitMask(Suit suit, int height);

enum class Crown { Jack, Queen, King };
bool InsideCrown(Crown crown, float x, float y);
// The jewels set into a crown's band and tips.
bool InsideCrownJewels(Crown crown, float x, float y);

// Rasterises a unit-box shape into a `width` x `height` mask.
template <class Inside>
Mask UnitShape(int width, int height, Inside inside) {
    const float sx = 2.0f / width, sy = 2.0f / height;
    return Supersample(width, height,
                       [&](float x, float y) { return inside(x * sx - 1, 1 - y * sy); });
}

// A rounded box filling a `width` x `height` mask, inset by `inset` pixels.
Mask RoundedBoxMask(int width, int height, float radius, float inset = 0);
// The outline of that box: a band `thickness` wide whose outer edge is at `inset`.
Mask RoundedBoxOutline(int width, int height, float radius, float thickness, float inset = 0);

}  // namespace art
