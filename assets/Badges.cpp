/*
 * Paints popup badges and ribbon banners in code and returns them as finished sprites. A shape is
 * first measured or sampled into coverage masks, which hold no colour; a palette then paints the
 * masks from the bottom layer up, and the words go on last. MakeBadges builds the shapes, sharing
 * one where several sprites have the same outline, and passes them to Badge or Ribbon, which make
 * the canvas and finish it.
 */
#include "assets/Badges.h"

#include <initializer_list>

#include "assets/Glyphs.h"
#include "assets/Patterns.h"
#include "assets/Shapes.h"

namespace art {

namespace {

using engine::Color;

// `light` and `deep` are the top and bottom of the body's shading. `rim` colours the edge and the
// outline of the words, and the ribbon's fold is mixed from it.
struct Palette {
    Color light, deep, rim;
};

constexpr Palette kGoldPalette{{1, 0.9f, 0.38f, 1}, {0.96f, 0.52f, 0.04f, 1}, {0.5f, 0.2f, 0, 1}};
constexpr Palette kRedPalette{{1, 0.42f, 0.38f, 1}, {0.72f, 0.06f, 0.1f, 1}, {0.32f, 0, 0.04f, 1}};
constexpr Palette kPurplePalette{
    {0.78f, 0.5f, 1, 1}, {0.42f, 0.13f, 0.68f, 1}, {0.18f, 0.03f, 0.32f, 1}};
constexpr Palette kOrangePalette{{1, 0.72f, 0.3f, 1}, {0.92f, 0.3f, 0.04f, 1}, {0.42f, 0.1f, 0, 1}};
constexpr Palette kBluePalette{
    {0.42f, 0.72f, 1, 1}, {0.1f, 0.34f, 0.82f, 1}, {0.02f, 0.12f, 0.4f, 1}};
constexpr Palette kTealPalette{
    {0.36f, 0.9f, 0.8f, 1}, {0.04f, 0.5f, 0.52f, 1}, {0, 0.2f, 0.24f, 1}};
constexpr Palette kGreenPalette{
    {0.45f, 0.88f, 0.4f, 1}, {0.1f, 0.52f, 0.16f, 1}, {0.02f, 0.22f, 0.05f, 1}};

constexpr Color kShadow{0, 0, 0, 0.38f};
constexpr int kShadowBlur = 8;
constexpr int kShadowDrop = 5;

struct Line {
    const char* text;
    int capHeight;
};

// The part of a canvas a shape can cover, so its masks need be no larger.
struct Box {
    int left, top, width, height;
};

// A shape with a soft drop shadow, a dark rim, a shaded body and a gloss over its upper half,
// rasterised once and painted in any palette.
struct Glossy {
    static constexpr float kRim = 5;
    Box box;
    float top, bottom;  // the rows the shading runs between
    Mask shadow, body, inner, gloss;

    // The order matters, as each layer covers part of the one before. The full body is painted in
    // the rim colour, then the smaller `inner` hides all of it but a band kRim wide.
    void Paint(Canvas& canvas, const Palette& p) const {
        // Placed kShadowBlur further up and left than the body to allow for the blur's spread,
        // then lowered by kShadowDrop.
        canvas.Draw(shadow, box.left - kShadowBlur, box.top - kShadowBlur + kShadowDrop,
                    Solid{kShadow});
        canvas.Draw(body, box.left, box.top, Solid{p.rim});
        canvas.Draw(inner, box.left, box.top,
                    VerticalGradient{p.light, p.deep, top + kRim, bottom - kRim});
        canvas.Draw(
            gloss, box.left, box.top,
            VerticalGradient{{1, 1, 1, 0.42f}, {1, 1, 1, 0.06f}, top, (top + bottom) * 0.5f});
    }
};

// `distance(x, y)` is a signed distance in canvas pixels, measured once per pixel of `box`.
template <class Distance>
Glossy MakeGlossy(Box box, float top, float bottom, Distance distance) {
    // The shadow stays empty here because it is blurred from the body, which the loop has yet to
    // fill.
    Glossy g{box,
             top,
             bottom,
             {},
             Mask(box.width, box.height),
             Mask(box.width, box.height),
             Mask(box.width, box.height)};
    const float glossBottom = (top + bottom) * 0.5f;
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) {
            // Measured at the pixel's centre: column 0 of a box whose left is 108 is tested at
            // 108.5.
            const float cx = box.left + x + 0.5f, cy = box.top + y + 0.5f;
            const float d = distance(cx, cy);
            g.body.at(x, y) = EdgeCoverage(d);
            // Distances are negative inside, so adding kRim shrinks the shape. A pixel 3 inside
            // the edge has d = -3: the body covers it, but here it counts as 2 outside and keeps
            // the rim colour.
            g.inner.at(x, y) = EdgeCoverage(d + Glossy::kRim);
            // The larger of two distances is the overlap of two shapes: the outline shrunk by 7
            // pixels, and everything above the middle row.
            g.gloss.at(x, y) = EdgeCoverage(std::max(d + Glossy::kRim + 2, cy - glossBottom));
        }
    g.shadow = Blur(g.body, kShadowBlur);
    return g;
}

// Words in white with a dark outline and a drop shadow, lines stacked around `cy`, each no
// wider than `maxWidth`.
void Letter(Canvas& canvas, Fonts& fonts, std::initializer_list<Line> lines, float cy,
            float maxWidth, Color outline) {
    constexpr int kGap = 10;
    std::vector<Mask> masks;
    // Starts one gap short because each line adds a gap after itself: masks 38 and 84 high give
    // 132, with a single gap between them.
    int total = -kGap;
    for (const Line& line : lines) {
        Mask m = fonts.TextOfHeight(line.text, FontFace::SansBold, line.capHeight);
        // Nothing has been drawn yet, so if one line yields no mask the badge goes without words
        // rather than with some of them.
        if (m.empty()) return;
        // Only the width is squeezed. The height stays, so lines keep their stacking and their
        // letters' size.
        if (m.width > maxWidth) m = Resized(m, static_cast<int>(maxWidth), m.height);
        total += m.height + kGap;
        masks.push_back(std::move(m));
    }
    float y = cy - total * 0.5f;
    const float cx = canvas.width() * 0.5f;
    for (const Mask& m : masks) {
        // The outline grows with the letters but is at least 3 pixels: a mask 84 high gets 6, one
        // 38 high would get 2 and is raised to 3.
        const int stroke = std::max(3, m.height / 14);
        const float mid = y + m.height * 0.5f;
        // One grown mask serves twice, 5 pixels lower as the shadow and then in place as the
        // outline, before the letters cover its middle.
        const Mask rim = Grow(m, stroke);
        DrawCentred(canvas, rim, cx, mid + 5, Solid{kShadow});
        DrawCentred(canvas, rim, cx, mid, Solid{outline});
        DrawCentred(canvas, m, cx, mid,
                    VerticalGradient{{1, 1, 1, 1}, {1, 0.93f, 0.75f, 1}, y, y + m.height});
        y += m.height + kGap;
    }
}

// A rounded badge filling a `w` x `h` canvas but for room for its shadow.
Glossy PillShape(int w, int h, float radius) {
    constexpr float kMargin = kShadowBlur + 2;
    // The bottom leaves extra room for the lowered shadow: a canvas 200 high has its badge from
    // row 10 to row 185.
    const float top = kMargin, bottom = h - kMargin - kShadowDrop;
    const float cy = (top + bottom) * 0.5f;
    // A corner cannot be rounder than half the height. At 360 x 160 the badge is 135 high, so a
    // radius of 70 becomes 67.5 and the ends are half circles.
    radius = std::min(radius, (bottom - top) / 2);
    return MakeGlossy({0, 0, w, h}, top, bottom, [=](float x, float y) {
        return RoundedBoxDistance(x, y, w * 0.5f, cy, w * 0.5f - kMargin, (bottom - top) * 0.5f,
                                  radius);
    });
}

// A many-pointed burst filling a `w` x `h` canvas.
Glossy BurstShape(int w, int h) {
    constexpr int kPoints = 16;
    constexpr float kPi = 3.14159265f;
    const float cx = w * 0.5f, cy = h * 0.5f - 2;
    const float rx = w * 0.5f - 10, ry = h * 0.5f - 12;
    return MakeGlossy({0, 0, w, h}, cy - ry, cy + ry, [=](float x, float y) {
        // Distance in the burst's own squashed circle, brought back to pixels.
        const float u = (x - cx) / rx, v = (y - cy) / ry;
        // The angle as a position from 0 to 16 round the burst. Because kPoints is whole, both
        // ends of the range fall on a point and the outline closes without a seam.
        const float turn = (FastAtan2(v, u) + kPi) / (2 * kPi) * kPoints;
        const float spike = 1 - 2 * DistanceToGrid(turn, 1);  // 1 at a point, 0 between
        // The edge lies at radius 1 on a point and 0.8 midway between two. Scaling by `ry` is
        // exact only straight up and down, which is enough for smoothing the edge.
        return (std::sqrt(u * u + v * v) - (0.8f + 0.2f * spike)) * ry;
    });
}

// A badge: its shape in a palette, with its words.
std::shared_ptr<const engine::Sprite> Badge(Fonts& fonts, const char* name, const Glossy& shape,
                                            const Palette& p, std::initializer_list<Line> lines,
                                            float textMargin) {
    // The box's left and top margins are repeated on the right and bottom; a box at 0, 0 fills the
    // canvas.
    const int w = shape.box.left * 2 + shape.box.width;
    Canvas c(w, shape.box.top * 2 + shape.box.height);
    shape.Paint(c, p);
    // Centred on the shape rather than the canvas, whose lower edge has the shadow's extra room. A
    // width of 300 with a margin of 28 leaves 244 for the words.
    Letter(c, fonts, lines, (shape.top + shape.bottom) * 0.5f, w - 2 * textMargin, p.rim);
    return std::move(c).Finish(name);
}

// A ribbon of 1000 x 260: a glossy band over two darker notched tails.
struct RibbonShape {
    static constexpr int kWidth = 1000, kHeight = 260;
    static constexpr float kBandL = 110, kBandR = kWidth - 110, kBandT = 26, kBandB = 200;
    static constexpr int kTailW = 210, kTailTop = 70;
    Glossy band;
    // The left tail with the fold where the band turns under into it; the right is its mirror.
    Mask tail, tailShadow, tailRim, fold;

    // Members are initialised in the order they are declared, so `tail` must stay declared before
    // `tailShadow` and `tailRim`, which are made from it.
    RibbonShape()
        : band(MakeGlossy(
              {static_cast<int>(kBandL) - 2, static_cast<int>(kBandT) - 2,
               static_cast<int>(kBandR - kBandL) + 4, static_cast<int>(kBandB - kBandT) + 4},
              kBandT, kBandB,
              [](float x, float y) {
                  return RoundedBoxDistance(x, y, kWidth * 0.5f, (kBandT + kBandB) * 0.5f,
                                            (kBandR - kBandL) / 2, (kBandB - kBandT) / 2, 18);
              })),
          tail(Supersample(kTailW, kHeight - kTailTop,
                           [](float x, float y) {
                               // Mask rows start at kTailTop, so this gives canvas rows. Columns
                               // need no shift, as the left tail starts at canvas column 0.
                               y += kTailTop;
                               const float fromEdge = x - 14;
                               if (fromEdge < 0 || fromEdge > 190 || y < 74 || y > 240)
                                   return false;
                               // The cut is deepest at row 157, where the tail starts 46 pixels
                               // in, and shrinks to nothing at rows 74 and 240.
                               return fromEdge >=
                                      46 * (1 - std::abs(y - 157) / 83);  // the V cut into the end
                           })),
          tailShadow(Blur(tail, kShadowBlur)),
          tailRim(Grow(tail, 4)),
          fold(Supersample(kTailW, kHeight - kTailTop, [](float x, float y) {
              y += kTailTop;
              const float intoBand = x - kBandL;
              // A triangle under the band's end: its lower edge is at row 230 beside x = 110 and
              // rises to row 190 at x = 40.
              return intoBand <= 0 && intoBand >= -70 && y >= kBandB - 10 && y <= 240 &&
                     y - (kBandB - 10) <= 40 * (1 + intoBand / 70);
          })) {}
};

std::shared_ptr<const engine::Sprite> Ribbon(Fonts& fonts, const RibbonShape& shape,
                                             const char* name, const char* words,
                                             const Palette& p) {
    using R = RibbonShape;
    Canvas c(R::kWidth, R::kHeight);
    const Color foldColor = Mix(p.rim, {0, 0, 0, 1}, 0.3f);
    // Both tails are finished before the band is painted, so that it covers their inner ends.
    for (bool right : {false, true}) {
        auto side = [right](const Mask& m) { return right ? Mirrored(m) : m; };
        // The right tail starts at 790, so its mirrored mask ends exactly at the canvas edge.
        const int left = right ? R::kWidth - R::kTailW : 0;
        c.Draw(side(shape.tailShadow), left - kShadowBlur, R::kTailTop - kShadowBlur + kShadowDrop,
               Solid{kShadow});
        c.Draw(side(shape.tailRim), left - 5, R::kTailTop - 5, Solid{p.rim});
        // The shading runs on to row 300, past the tail's last row at 240, so the tail stops short
        // of the full rim colour and its edge still shows.
        c.Draw(side(shape.tail), left, R::kTailTop, VerticalGradient{p.deep, p.rim, 74, 300});
        c.Draw(side(shape.fold), left, R::kTailTop, Solid{foldColor});
    }
    shape.band.Paint(c, p);
    // The band is 780 wide, which leaves the words 700, or 40 free at each end.
    Letter(c, fonts, {{words, 104}}, (R::kBandT + R::kBandB) * 0.5f, R::kBandR - R::kBandL - 80,
           p.rim);
    return std::move(c).Finish(name);
}

}  // namespace

Badges MakeBadges(const std::vector<std::string>& fontFolders) {
    Fonts fonts(fontFolders);
    const Glossy wide = PillShape(420, 220, 44);  // the two special hands share one shape
    const RibbonShape ribbon;
    Badges b;
    b.twentyOne = Badge(fonts, "popup: 21", BurstShape(300, 200), kGoldPalette, {{"21!", 80}}, 45);
    b.oops = Badge(fonts, "popup: oops", PillShape(300, 200, 44), kRedPalette, {{"OOPS!", 54}}, 28);
    b.fiveCards = Badge(fonts, "popup: five-card 21", wide, kPurplePalette,
                        {{"FIVE CARDS", 38}, {"21", 84}}, 28);
    b.threeSevens = Badge(fonts, "popup: three sevens", wide, kPurplePalette,
                          {{"7 7 7", 84}, {"THREE SEVENS", 32}}, 28);
    b.streak = Badge(fonts, "popup: streak", PillShape(360, 160, 70), kOrangePalette,
                     {{"STREAK!", 62}}, 28);
    b.stay = Badge(fonts, "popup: stay", PillShape(240, 120, 50), kBluePalette, {{"STAY", 50}}, 28);
    b.stayBonus = Badge(fonts, "popup: stay bonus", PillShape(300, 180, 40), kTealPalette,
                        {{"STAY", 52}, {"BONUS", 40}}, 28);
    // Both banners use the same ribbon masks and differ only in palette and words.
    b.timesUp = Ribbon(fonts, ribbon, "banner: time's up", "TIME'S UP", kRedPalette);
    b.completed = Ribbon(fonts, ribbon, "banner: completed", "COMPLETED", kGreenPalette);
    return b;
}

}  // namespace art
