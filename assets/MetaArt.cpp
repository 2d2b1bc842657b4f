/*
 * Paints the coin, calendar and bonus-box pictures. Each public function keeps one sprite in a
 * function-local static, so its callers share it. `OnFirstUse` sets up that sprite's texture with
 * a name, a size and a callback that runs the matching painter. The painters work back to front on
 * a `Canvas` of exactly the declared size, so the order of the draw calls decides what covers
 * what.
 */
#include "assets/MetaArt.h"

#include <cmath>
#include <functional>
#include <string>

#include "assets/Raster.h"
#include "assets/Shapes.h"

namespace theme {

namespace {

using art::Canvas;
using art::Mask;
using art::Solid;
using art::VerticalGradient;
using engine::Color;

// These golds reach beyond the coin: the chosen-day ring and the ribbon use the light one and the
// crown uses both, so a change here shifts them too.
constexpr Color kCoinLight{1, 0.9f, 0.45f, 1};
constexpr Color kCoinDark{0.85f, 0.58f, 0.1f, 1};
constexpr Color kCoinRim{0.62f, 0.4f, 0.05f, 1};

// `paint` builds a complete sprite, but just its pixels are taken. `w` and `h` are declared before
// anything is painted, so they must match the painter's canvas.
SpritePtr OnFirstUse(const char* name, int w, int h, std::function<SpritePtr()> paint) {
    return engine::Sprite::FromTexture(engine::Texture::OnFirstUse(
        name, w, h, [paint = std::move(paint)] { return paint()->texture->Pixels(); }));
}

// The centre lies at half the size, on a pixel boundary when the size is even. With size 96 and
// radius 47 the outermost pixel centre is 47.5 away, giving a distance of 0.5 and no coverage, so
// the soft edge isn't cut off.
Mask Disc(int size, float radius) {
    const float c = size * 0.5f;
    return art::FromDistance(size, size, [&](float x, float y) {
        return std::hypot(x - c, y - c) - radius;
    });
}

// One coin of diameter `size` painted centred on (cx, cy).
void PaintCoin(Canvas& canvas, int size, float cx, float cy) {
    const float r = size * 0.5f - 1;
    // Paints are asked for canvas rows, not rows of the mask, so the gradient's ends must follow
    // `cy`.
    const float top = cy - r, bottom = cy + r;
    art::DrawCentred(canvas, Disc(size, r), cx, cy, Solid{kCoinRim});
    // The face covers all but the outer tenth of the radius, leaving the rim showing. The smaller
    // disc after it runs the same gradient the other way, which makes the middle look sunken.
    art::DrawCentred(canvas, Disc(size, r * 0.9f), cx, cy,
                     VerticalGradient{kCoinLight, kCoinDark, top, bottom});
    art::DrawCentred(canvas, Disc(size, r * 0.68f), cx, cy,
                     VerticalGradient{kCoinDark, kCoinLight, top, bottom});
    // A four-pointed star struck into the middle.
    const int star = static_cast<int>(size * 0.5f);
    // The roots bend the sides inwards: along an axis the shape reaches 0.95 squared, about 0.90,
    // but on the diagonal only 0.475 squared, about 0.23 in each direction.
    const Mask mark = art::UnitShape(star, star, [](float x, float y) {
        return std::sqrt(std::abs(x)) + std::sqrt(std::abs(y)) <= 0.95f;
    });
    art::DrawCentred(canvas, mark, cx, cy, Solid{Color{1, 0.97f, 0.8f, 0.95f}});
}

SpritePtr PaintCoinSprite() {
    Canvas c(96, 96);
    PaintCoin(c, 96, 48, 48);
    return std::move(c).Finish("coin");
}

SpritePtr PaintDayCell() {
    Canvas c(128, 128);
    // White fading to light grey keeps the cell neutral, so a tint sets its hue while the shading
    // remains.
    c.Draw(art::RoundedBoxMask(128, 128, 22), 0, 0,
           VerticalGradient{{1, 1, 1, 1}, {0.82f, 0.82f, 0.82f, 1}, 0, 128});
    c.Draw(art::RoundedBoxOutline(128, 128, 22, 3), 0, 0, Solid{{1, 1, 1, 0.9f}});
    return std::move(c).Finish("day cell");
}

SpritePtr PaintDayChosen() {
    // At 156 pixels it is 14 larger than the 128-pixel day cell on each side when both are
    // centred.
    Canvas c(156, 156);
    const Mask ring = art::RoundedBoxOutline(156, 156, 32, 9, 2);
    // `Blur` widens the mask by 3 on every side, so drawing at -3 keeps the glow lined up with the
    // ring; what falls outside the canvas is clipped.
    c.Draw(art::Blur(ring, 3), -3, -3, Solid{{1, 0.84f, 0.2f, 0.6f}});
    c.Draw(ring, 0, 0, Solid{kCoinLight});
    return std::move(c).Finish("day chosen");
}

SpritePtr PaintWinMark() {
    Canvas c(96, 96);
    art::DrawCentred(c, Disc(96, 46), 48, 48, Solid{{0.1f, 0.55f, 0.25f, 1}});
    // Radii of 46 and 40 leave a darker band 6 pixels wide around the face.
    art::DrawCentred(c, Disc(96, 40), 48, 48, Solid{{0.2f, 0.75f, 0.35f, 1}});
    // The smaller of two signed distances is the union of their shapes. Both strokes share the
    // point (42, 66), so they join there without a seam.
    const Mask tick = art::FromDistance(96, 96, [](float x, float y) {
        return std::min(art::CapsuleDistance(x, y, 26, 50, 42, 66, 6),
                        art::CapsuleDistance(x, y, 42, 66, 70, 32, 6));
    });
    c.Draw(tick, 0, 0, Solid{{1, 1, 1, 1}});
    return std::move(c).Finish("win mark");
}

SpritePtr PaintCrownMark() {
    Canvas c(96, 96);
    const Mask crown = art::UnitShape(84, 70, [](float x, float y) {
        return art::InsideCrown(art::Crown::King, x, y);
    });
    // Centred 4 pixels lower than the crown, so the shadow shows beneath it.
    art::DrawCentred(c, art::Blur(crown, 3), 48, 52, Solid{{0, 0, 0, 0.45f}});
    // The mask is 70 tall and centred on 48, so it spans rows 13 to 83, the gradient's ends. The
    // jewels must keep this size and centre to land on the crown.
    art::DrawCentred(c, crown, 48, 48, VerticalGradient{kCoinLight, kCoinDark, 13, 83});
    const Mask jewels = art::UnitShape(84, 70, [](float x, float y) {
        return art::InsideCrownJewels(art::Crown::King, x, y);
    });
    art::DrawCentred(c, jewels, 48, 48, Solid{{0.85f, 0.1f, 0.2f, 1}});
    return std::move(c).Finish("crown mark");
}

// A gift-like box: body, lid and a ribbon; `lit` glows round it, `open` lifts the lid away.
SpritePtr PaintBox(const char* name, bool lit, bool open) {
    constexpr int kSize = 200;
    Canvas c(kSize, kSize);
    const Color body = open ? Color{0.45f, 0.32f, 0.62f, 1} : Color{0.62f, 0.22f, 0.28f, 1};
    const Color bodyDark = open ? Color{0.3f, 0.2f, 0.45f, 1} : Color{0.42f, 0.12f, 0.18f, 1};
    if (lit) {
        // The halo goes down first so that the box covers its middle.
        const Mask halo = art::RoundedBoxMask(kSize, kSize, 50, 8);
        c.Draw(art::Blur(halo, 10), -10, -10, Solid{{1, 0.85f, 0.3f, 0.75f}});
    }
    const Mask base = art::RoundedBoxMask(150, 104, 14);
    c.Draw(base, 25, 80, VerticalGradient{body, bodyDark, 80, 184});
    // Closed, the lid spans rows 54 to 88 and overlaps the body, which starts at 80, by 8. Open,
    // it ends at 56 and leaves a gap of 24 rows.
    const int lidTop = open ? 22 : 54;
    const Mask lid = art::RoundedBoxMask(170, 34, 10);
    c.Draw(lid, 15, lidTop, VerticalGradient{body, bodyDark, static_cast<float>(lidTop),
                                             static_cast<float>(lidTop + 34)});
    const Color ribbon = kCoinLight;
    // Body, lid and ribbon are each centred on column 100: here 88 plus half of 24. The ribbon is
    // in two pieces so that one moves with the lid.
    c.Draw(art::RoundedBoxMask(24, 104, 4), 88, 80, Solid{ribbon});
    c.Draw(art::RoundedBoxMask(24, 34, 4), 88, lidTop, Solid{ribbon});
    if (open) {
        // The dark inside shows between the lid and the box.
        c.Draw(art::RoundedBoxMask(140, 20, 6), 30, 72, Solid{{0.1f, 0.06f, 0.14f, 1}});
    }
    return std::move(c).Finish(name);
}

SpritePtr PaintCoinsInBox() {
    Canvas c(120, 90);
    // Rows of three, two and one, listed from the bottom up, so each higher coin is painted over
    // those below it.
    const float places[][2] = {{34, 60}, {60, 62}, {86, 60}, {47, 40}, {73, 40}, {60, 22}};
    for (const auto& p : places) PaintCoin(c, 40, p[0], p[1]);
    return std::move(c).Finish("coins in a box");
}

}  // namespace

SpritePtr Coin() {
    static const SpritePtr s = OnFirstUse("coin", 96, 96, PaintCoinSprite);
    return s;
}
SpritePtr DayCell() {
    static const SpritePtr s = OnFirstUse("day cell", 128, 128, PaintDayCell);
    return s;
}
SpritePtr DayChosen() {
    static const SpritePtr s = OnFirstUse("day chosen", 156, 156, PaintDayChosen);
    return s;
}
SpritePtr WinMark() {
    static const SpritePtr s = OnFirstUse("win mark", 96, 96, PaintWinMark);
    return s;
}
SpritePtr CrownMark() {
    static const SpritePtr s = OnFirstUse("crown mark", 96, 96, PaintCrownMark);
    return s;
}
// The three boxes share one painter but need separate names and statics, since each is a different
// texture.
SpritePtr BoxDefault() {
    static const SpritePtr s =
        OnFirstUse("bonus box", 200, 200, [] { return PaintBox("bonus box", false, false); });
    return s;
}
SpritePtr BoxShadow() {
    static const SpritePtr s = OnFirstUse("bonus box: next", 200, 200,
                                          [] { return PaintBox("bonus box: next", true, false); });
    return s;
}
SpritePtr BoxUnlocked() {
    static const SpritePtr s = OnFirstUse(
        "bonus box: claimed", 200, 200, [] { return PaintBox("bonus box: claimed", false, true); });
    return s;
}
SpritePtr CoinsInBox() {
    static const SpritePtr s = OnFirstUse("coins in a box", 120, 90, PaintCoinsInBox);
    return s;
}

}  // namespace theme
