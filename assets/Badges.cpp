#include "assets/Badges.h"

#include <initializer_list>

#include "assets/CardBlank.h"
#include "assets/Glyphs.h"
#include "assets/Patterns.h"
#include "assets/Shapes.h"

namespace art {

namespace {

using engine::Color;

struct Palette {
    Color light, deep, rim;
};

constexpr Palette kGoldPalette{{1, 0.9f, 0.38f, 1}, {0.96f, 0.52f, 0.04f, 1}, {0.5f, 0.2f, 0, 1}};
constexpr Palette kRedPalette{{1, 0.42f, 0.38f, 1}, {0.72f, 0.06f, 0.1f, 1}, {0.32f, 0, 0.04f, 1}};
constexpr Palette kPurplePalette{
    {0.78f, 0.5f, 1, 1}, {0.42f, 0.13f, 0.68f, 1}, {0.18f, 0.03f, 0.32f, 1}};
constexpr Palette kOrangePalette{{1, 0.72f, 0.3f, 1}, {0.92f, 0.3f, 0.04f, 1}, {0.42f, 0.1f, 0, 1}};
constexpr Palette kBluePalette{{0.42f, 0.72f, 1, 1}, {0.1f, 0.34f, 0.82f, 1}, {0.02f, 0.12f, 0.4f, 1}};
constexpr Palette kTealPalette{{0.36f, 0.9f, 0.8f, 1}, {0.04f, 0.5f, 0.52f, 1}, {0, 0.2f, 0.24f, 1}};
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

// A shape with a soft drop shadow, a dark rim, a shaded body and a gloss over its upper half.
// `distance(x, y)` is a signed distance in canvas pixels, measured once per pixel of `box`.
template <class Distance>
void DrawGlossy(Canvas& canvas, Box box, Distance distance, const Palette& p, float top,
                float bottom) {
    constexpr float kRim = 5;
    const float glossBottom = top + (bottom - top) * 0.5f;
    Mask body(box.width, box.height), inner(box.width, box.height), gloss(box.width, box.height);
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) {
            const float cx = box.left + x + 0.5f, cy = box.top + y + 0.5f;
            const float d = distance(cx, cy);
            body.at(x, y) = EdgeCoverage(d);
            inner.at(x, y) = EdgeCoverage(d + kRim);
            gloss.at(x, y) = EdgeCoverage(std::max(d + kRim + 2, cy - glossBottom));
        }
    canvas.Draw(Blur(body, kShadowBlur), box.left - kShadowBlur,
                box.top - kShadowBlur + kShadowDrop, Solid{kShadow});
    canvas.Draw(body, box.left, box.top, Solid{p.rim});
    canvas.Draw(inner, box.left, box.top,
                VerticalGradient{p.light, p.deep, top + kRim, bottom - kRim});
    canvas.Draw(gloss, box.left, box.top,
                VerticalGradient{{1, 1, 1, 0.42f}, {1, 1, 1, 0.06f}, top, glossBottom});
}

// Words in white with a dark outline and a drop shadow, lines stacked around `cy`, each no
// wider than `maxWidth`.
void Letter(Canvas& canvas, Fonts& fonts, std::initializer_list<Line> lines, float cy,
            float maxWidth, Color outline) {
    constexpr int kGap = 10;
    std::vector<Mask> masks;
    int total = -kGap;
    for (const Line& line : lines) {
        Mask m = fonts.TextOfHeight(line.text, FontFace::SansBold, line.capHeight);
        if (m.empty()) return;
        if (m.width > maxWidth)
            m = Resized(m, static_cast<int>(maxWidth), m.height);
        total += m.height + kGap;
        masks.push_back(std::move(m));
    }
    float y = cy - total * 0.5f;
    const float cx = canvas.width() * 0.5f;
    for (const Mask& m : masks) {
        const int stroke = std::max(3, m.height / 14);
        const float mid = y + m.height * 0.5f;
        const Mask rim = Grow(m, stroke);
        DrawCentred(canvas, Blur(rim, 4), cx, mid + 4, Solid{kShadow});
        DrawCentred(canvas, rim, cx, mid, Solid{outline});
        DrawCentred(canvas, m, cx, mid, VerticalGradient{{1, 1, 1, 1}, {1, 0.93f, 0.75f, 1}, y,
                                                         y + m.height});
        y += m.height + kGap;
    }
}

// A rounded badge filling the canvas but for room for its shadow.
std::shared_ptr<const engine::Sprite> Pill(Fonts& fonts, const char* name, int w, int h,
                                           float radius, const Palette& p,
                                           std::initializer_list<Line> lines) {
    Canvas c(w, h);
    constexpr float kMargin = kShadowBlur + 2;
    const float top = kMargin, bottom = h - kMargin - kShadowDrop;
    const float cy = (top + bottom) * 0.5f;
    DrawGlossy(
        c, {0, 0, w, h},
        [&](float x, float y) {
            return RoundedBoxDistance(x, y, w * 0.5f, cy, w * 0.5f - kMargin,
                                      (bottom - top) * 0.5f, std::min(radius, (bottom - top) / 2));
        },
        p, top, bottom);
    Letter(c, fonts, lines, cy, w - 2 * kMargin - 36, p.rim);
    return std::move(c).Finish(name);
}

// "21!" on a many-pointed gold burst.
std::shared_ptr<const engine::Sprite> Burst(Fonts& fonts) {
    constexpr int w = 300, h = 200;
    constexpr int kPoints = 16;
    constexpr float kPi = 3.14159265f;
    Canvas c(w, h);
    const float cx = w * 0.5f, cy = h * 0.5f - 2;
    const float rx = w * 0.5f - 10, ry = h * 0.5f - 12;
    DrawGlossy(
        c, {0, 0, w, h},
        [&](float x, float y) {
            // Distance in the burst's own squashed circle, brought back to pixels.
            const float u = (x - cx) / rx, v = (y - cy) / ry;
            const float turn = (FastAtan2(v, u) + kPi) / (2 * kPi) * kPoints;
            const float spike = 1 - 2 * DistanceToGrid(turn, 1);  // 1 at a point, 0 between
            const float edge = 0.8f + 0.2f * spike;
            return (std::sqrt(u * u + v * v) - edge) * ry;
        },
        kGoldPalette, cy - ry, cy + ry);
    Letter(c, fonts, {{"21!", 80}}, cy, w - 90, kGoldPalette.rim);
    return std::move(c).Finish("popup: 21");
}

// A ribbon: a glossy band over two darker notched tails.
std::shared_ptr<const engine::Sprite> Ribbon(Fonts& fonts, const char* name, const char* words,
                                             const Palette& p) {
    constexpr int w = 1000, h = 260;
    constexpr float bandL = 110, bandR = w - 110, bandT = 26, bandB = 200;
    constexpr int kTailW = 210, kTailTop = 70;
    Canvas c(w, h);
    // The left tail with the fold where the band turns under into it; the right is its mirror.
    const Mask tail = Supersample(kTailW, h - kTailTop, [&](float x, float y) {
        y += kTailTop;
        const float fromEdge = x - 14;
        if (fromEdge < 0 || fromEdge > 190 || y < 74 || y > 240) return false;
        const float notch = 46 * (1 - std::abs(y - 157) / 83);  // the V cut into the end
        return fromEdge >= notch;
    });
    const Mask fold = Supersample(kTailW, h - kTailTop, [&](float x, float y) {
        y += kTailTop;
        const float intoBand = x - bandL;
        return intoBand <= 0 && intoBand >= -70 && y >= bandB - 10 && y <= 240 &&
               y - (bandB - 10) <= 40 * (1 + intoBand / 70);
    });
    const Mask tailShadow = Blur(tail, kShadowBlur), tailRim = Grow(tail, 4);
    const Color foldColor = Mix(p.rim, {0, 0, 0, 1}, 0.3f);
    for (bool right : {false, true}) {
        auto side = [right](const Mask& m) { return right ? Mirrored(m) : m; };
        const int left = right ? w - kTailW : 0;
        c.Draw(side(tailShadow), left - kShadowBlur, kTailTop - kShadowBlur + kShadowDrop,
               Solid{kShadow});
        c.Draw(side(tailRim), left - 5, kTailTop - 5, Solid{p.rim});
        c.Draw(side(tail), left, kTailTop, VerticalGradient{p.deep, p.rim, 74, 300});
        c.Draw(side(fold), left, kTailTop, Solid{foldColor});
    }
    constexpr int kPad = 2;
    DrawGlossy(
        c,
        {static_cast<int>(bandL) - kPad, static_cast<int>(bandT) - kPad,
         static_cast<int>(bandR - bandL) + 2 * kPad, static_cast<int>(bandB - bandT) + 2 * kPad},
        [&](float x, float y) {
            return RoundedBoxDistance(x, y, w * 0.5f, (bandT + bandB) * 0.5f, (bandR - bandL) / 2,
                                      (bandB - bandT) / 2, 18);
        },
        p, bandT, bandB);
    Letter(c, fonts, {{words, 104}}, (bandT + bandB) * 0.5f, bandR - bandL - 80, p.rim);
    return std::move(c).Finish(name);
}

}  // namespace

Badges MakeBadges(const std::vector<std::string>& fontFolders) {
    Fonts fonts(fontFolders);
    Badges b;
    b.twentyOne = Burst(fonts);
    b.oops = Pill(fonts, "popup: oops", 300, 200, 44, kRedPalette, {{"OOPS!", 54}});
    b.fiveCards = Pill(fonts, "popup: five-card 21", 420, 220, 44, kPurplePalette,
                       {{"FIVE CARDS", 38}, {"21", 84}});
    b.threeSevens = Pill(fonts, "popup: three sevens", 420, 220, 44, kPurplePalette,
                         {{"7 7 7", 84}, {"THREE SEVENS", 32}});
    b.streak = Pill(fonts, "popup: streak", 360, 160, 70, kOrangePalette, {{"STREAK!", 62}});
    b.stay = Pill(fonts, "popup: stay", 240, 120, 50, kBluePalette, {{"STAY", 50}});
    b.stayBonus = Pill(fonts, "popup: stay bonus", 300, 180, 40, kTealPalette,
                       {{"STAY", 52}, {"BONUS", 40}});
    b.timesUp = Ribbon(fonts, "banner: time's up", "TIME'S UP", kRedPalette);
    b.completed = Ribbon(fonts, "banner: completed", "COMPLETED", kGreenPalette);
    return b;
}

}  // namespace art
