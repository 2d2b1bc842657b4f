/*
 * Paints card backs and table backgrounds from functions that turn a position into a colour, and
 * shrinks finished pictures. A card back function works in panel pixels and goes to PrintBack,
 * sometimes with a second function that draws a motif in card coordinates. A background function
 * takes a Place, is looked up by number in a fixed table and is run over a Canvas. Randomness
 * comes from hashed positions with fixed seeds and nothing is remembered between pixels, so the
 * order of painting doesn't matter.
 */
#include "assets/ShopArt.h"

#include <cmath>
#include <iterator>
#include <string>

#include "assets/CardBacks.h"
#include "assets/CardBlank.h"
#include "assets/Patterns.h"
#include "assets/Shapes.h"

namespace art {

namespace {

using engine::Color;

constexpr int kPanelW = kBackPanelWidth;
constexpr int kPanelH = kBackPanelHeight;
constexpr float kCx = kPanelW * 0.5f, kCy = kPanelH * 0.5f;
constexpr float kPi = 3.14159265f;
constexpr Color kGold{0.93f, 0.76f, 0.33f, 1};
constexpr Color kCream{1, 0.96f, 0.88f, 1};

// Smooth noise in [-1, 1]: hashed grid values `cell` pixels apart, eased between.
float SmoothNoise(float x, float y, float cell, uint32_t seed) {
    // Floor, unlike a cast, also rounds negative positions down, which keeps the fraction between
    // 0 and 1: x = -3 with cell = 10 gives ix = -1 and tx = 0.7, eased to 0.784.
    const float fx = x / cell, fy = y / cell;
    const int ix = static_cast<int>(Floor(fx)), iy = static_cast<int>(Floor(fy));
    float tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float top =
        engine::LerpUnclamped(SignedNoise(ix, iy, seed), SignedNoise(ix + 1, iy, seed), tx);
    const float bottom =
        engine::LerpUnclamped(SignedNoise(ix, iy + 1, seed), SignedNoise(ix + 1, iy + 1, seed), tx);
    return engine::LerpUnclamped(top, bottom, ty);
}

// Three octaves of smooth noise, in about [-1, 1].
float Fractal(float x, float y, float cell, uint32_t seed) {
    // The weights add up to 1, so the sum keeps the range of a single octave. One call uses the
    // seeds from `seed` to `seed + 2`.
    return 0.57f * SmoothNoise(x, y, cell, seed) + 0.29f * SmoothNoise(x, y, cell / 2, seed + 1) +
           0.14f * SmoothNoise(x, y, cell / 4, seed + 2);
}

// The panel's rim: a line `inset` pixels inside its edge.
float Rim(float x, float y, float inset, float halfWidth) {
    const float d = RoundedBoxDistance(x, y, kCx, kCy, kCx - inset, kCy - inset, 8);
    return LineCoverage(d, halfWidth);
}

// Lays a double border over a finished pattern, which is why the patterns call it last. Taking the
// larger coverage blends the rim colour in only once.
Color Framed(Color c, float x, float y, Color rim) {
    return Mix(c, rim, std::max(Rim(x, y, 6, 1.0f), Rim(x, y, 10, 0.5f)));
}

// ---- card backs ------------------------------------------------------------------------------

// Teal with rolling waves.
Color Waves(float x, float y) {
    // Shifting y by up to 7 pixels before measuring against a straight grid bends its level lines
    // into waves, still 12 pixels apart vertically.
    const float wave = y + 5 * std::sin(x * 0.11f) + 2 * std::sin(x * 0.31f + 1);
    const float line = LineCoverage(DistanceToGrid(wave, 12), 1.1f);
    Color c = Mix({0.05f, 0.45f, 0.5f, 1}, {0.02f, 0.25f, 0.3f, 1}, y / kPanelH);
    c = Mix(c, {0.55f, 0.92f, 0.9f, 1}, line * 0.6f);
    return Framed(c, x, y, kCream);
}

// Black and gold herringbone.
Color Herringbone(float x, float y) {
    constexpr float kColumn = 14;
    // Odd columns slant the other way. The offset grows to 14 across a column and restarts at the
    // seam; 14 is not a multiple of the 9 pixel spacing, so stripes meet staggered instead of in
    // points.
    const bool flip = static_cast<int>(Floor(x / kColumn)) & 1;
    const float slope =
        flip ? -(x - kColumn * Floor(x / kColumn)) : (x - kColumn * Floor(x / kColumn));
    const float line = LineCoverage(DistanceToGrid(y + slope, 9), 1.3f);
    const float seam = LineCoverage(DistanceToGrid(x, kColumn), 0.4f);
    Color c = Mix({0.08f, 0.07f, 0.06f, 1}, kGold, line * 0.75f);
    c = Mix(c, {0.02f, 0.02f, 0.02f, 1}, seam);
    return Framed(c, x, y, kGold);
}

// Scarlet with rows of small spades, every other row shifted.
Color Spades(float x, float y) {
    constexpr float kStep = 22;
    const float row = Floor(y / kStep);
    const float shift = static_cast<int>(row) & 1 ? kStep * 0.5f : 0;
    // Floor also wraps positions left of a shifted row's start: x = 5 in an odd row becomes -6,
    // then 16 within the 22 pixel cell.
    const float lx = (x - shift) - kStep * Floor((x - shift) / kStep), ly = y - row * kStep;
    // InsideSuit expects a unit box with y up, so the cell's centre becomes the origin, 7.5 pixels
    // make one unit and y changes sign; otherwise the spades would stand upside down.
    const bool ink =
        InsideSuit(Suit::Spades, (lx - kStep * 0.5f) / 7.5f, -(ly - kStep * 0.5f) / 7.5f);
    Color c =
        Mix({0.78f, 0.1f, 0.12f, 1}, {0.5f, 0.03f, 0.06f, 1}, std::hypot(x - kCx, y - kCy) / kCy);
    c = Mix(c, {0.95f, 0.55f, 0.5f, 1}, ink ? 0.45f : 0);
    return Framed(c, x, y, kCream);
}

// Pale ice-blue with white zigzags where two offset grids of cells meet.
Color Zigzags(float x, float y) {
    constexpr float kSize = 11;
    // Distance to the nearest hexagon centre on two offset rectangular grids.
    const float w = kSize * 1.7320508f, h = kSize * 3;
    auto nearest = [&](float ox, float oy) {
        const float gx = x - ox - w * Round((x - ox) / w), gy = y - oy - h * Round((y - oy) / h);
        return std::hypot(gx, gy);
    };
    const float a = nearest(0, 0), b = nearest(w * 0.5f, h * 0.5f);
    // Together the grids hold the centres of hexagons with side 11. The distances are equal on
    // sides between cells of different grids, but upright sides separate cells of the same grid
    // and stay undrawn, which leaves zigzags instead of a honeycomb.
    const float edge = std::abs(a - b);  // zero on the boundary between two cells
    Color c = Mix({0.62f, 0.8f, 0.93f, 1}, {0.3f, 0.5f, 0.75f, 1}, y / kPanelH);
    c = Mix(c, {0.95f, 0.98f, 1, 1}, LineCoverage(edge, 0.9f) * 0.8f);
    return Framed(c, x, y, {0.15f, 0.28f, 0.5f, 1});
}

// Copper tartan: crossing bands of two widths.
Color Tartan(float x, float y) {
    auto band = [](float v, float period, float half) {
        return LineCoverage(DistanceToGrid(v, period), half);
    };
    const float wide = std::max(band(x, 40, 7), band(y, 40, 7));
    const float narrow = std::max(band(x + 20, 40, 1.2f), band(y + 20, 40, 1.2f));
    const float weave = (static_cast<int>(x + y) & 2) ? 0.04f : -0.04f;
    Color c = {0.62f + weave, 0.32f + weave, 0.16f + weave, 1};
    c = Mix(c, {0.33f, 0.14f, 0.07f, 1}, wide * 0.6f);
    c = Mix(c, {0.98f, 0.85f, 0.55f, 1}, narrow * 0.8f);
    return Framed(c, x, y, kCream);
}

// A night sky: a deep gradient scattered with stars.
Color NightSky(float x, float y) {
    Color c = Mix({0.1f, 0.12f, 0.32f, 1}, {0.01f, 0.02f, 0.08f, 1}, y / kPanelH);
    constexpr int kCell = 9;
    const int cx = static_cast<int>(x) / kCell, cy = static_cast<int>(y) / kCell;
    // One hash per cell decides everything about its star: the low three bits give about one cell
    // in eight a star, and separate higher bits set its position and radius.
    const uint32_t h = Hash(cx, cy, 77);
    if ((h & 7) == 0) {
        const float sx = cx * kCell + 1.5f + (h >> 8 & 0xFF) / 255.0f * (kCell - 3);
        const float sy = cy * kCell + 1.5f + (h >> 16 & 0xFF) / 255.0f * (kCell - 3);
        const float r = 0.6f + (h >> 24 & 3) * 0.35f;
        c = Mix(c, {1, 0.97f, 0.85f, 1}, EdgeCoverage(std::hypot(x - sx, y - sy) - r));
    }
    return Framed(c, x, y, kGold);
}

// A gold crescent moon in the middle of the night sky.
void DrawMoon(Canvas& card) {
    // The larger of the two distances keeps what is inside the big disc and outside the small one.
    // The small disc reaches past the big one's upper right edge, so the crescent is open there.
    const Mask moon = FromDistance(90, 90, [](float x, float y) {
        const float outer = std::hypot(x - 45, y - 45) - 38;
        const float bite = 30 - std::hypot(x - 62, y - 36);
        return std::max(outer, bite);
    });
    DrawCentred(card, moon, kCardWidth * 0.5f, kCardHeight * 0.5f,
                VerticalGradient{{1, 0.93f, 0.62f, 1}, {0.86f, 0.62f, 0.2f, 1}, 123, 213});
}

// A cream diamond holding a red heart in the middle of the spades.
void DrawHeartDiamond(Canvas& card) {
    // The bracket is zero on the diamond's edge but changes by only about 0.03 per pixel.
    // Multiplying by 40 makes it roughly one per pixel, close to a true distance.
    const Mask diamond = FromDistance(96, 120, [](float x, float y) {
        return (std::abs(x - 48) / 44 + std::abs(y - 60) / 56 - 1) * 40;
    });
    DrawCentred(card, diamond, kCardWidth * 0.5f, kCardHeight * 0.5f, Solid{kCream});
    DrawCentred(card, SuitMask(Suit::Hearts, 44), kCardWidth * 0.5f, kCardHeight * 0.5f,
                Solid{{0.75f, 0.08f, 0.12f, 1}});
}

// ---- table backgrounds -------------------------------------------------------------------------

// Every background is a colour per pixel from its position; `u` and `v` run from 0 to 1 across
// and down, `s` is pixels per unit of a 1080-pixel-wide picture so patterns keep their scale.
struct Place {
    float x, y, u, v, s;
};

// A soft darkening towards the edges, as on the built-in felts.
float Vignette(const Place& p) {
    const float dx = (p.u - 0.5f) * 1.6f, dy = p.v - 0.45f;
    return engine::Clamp01((dx * dx + dy * dy * 1.2f) * 1.4f);
}

Color Walnut(const Place& p) {
    const float x = p.x / p.s, y = p.y / p.s;
    // Scaling y by 0.15 stretches the noise into long vertical features, which push the regular
    // grain sideways by up to 60 units.
    const float warp = Fractal(x, y * 0.15f, 180, 3) * 60;
    const float grain = std::sin((x + warp) * 0.09f) * 0.5f + 0.5f;
    const float fine =
        SignedNoise(static_cast<int>(x * 0.5f), static_cast<int>(y * 0.03f), 5) * 0.05f;
    Color c = Mix({0.45f, 0.27f, 0.14f, 1}, {0.3f, 0.16f, 0.08f, 1}, grain * grain + fine);
    // Planks 180 units wide with dark seams.
    c = Mix(c, {0.12f, 0.06f, 0.03f, 1}, LineCoverage(DistanceToGrid(x, 180), 1.2f));
    return Mix(c, {0.08f, 0.04f, 0.02f, 1}, Vignette(p) * 0.8f);
}

Color Slate(const Place& p) {
    const float x = p.x / p.s, y = p.y / p.s;
    const float n = Fractal(x, y, 260, 11);
    const float speck = SignedNoise(static_cast<int>(x), static_cast<int>(y), 12) * 0.03f;
    Color c = Mix({0.3f, 0.33f, 0.37f, 1}, {0.18f, 0.2f, 0.24f, 1}, 0.5f + 0.6f * n + speck);
    return Mix(c, {0.05f, 0.06f, 0.08f, 1}, Vignette(p) * 0.85f);
}

Color Velvet(const Place& p) {
    const float x = p.x / p.s, y = p.y / p.s;
    const float crush = Fractal(x * 0.6f + y * 0.3f, y, 140, 21);
    // This uses output pixels, not scaled units, so the pile stays one pixel fine whatever the
    // picture's size.
    const float pile = SignedNoise(static_cast<int>(p.x), static_cast<int>(p.y), 22) * 0.025f;
    Color c = Mix({0.42f, 0.12f, 0.5f, 1}, {0.26f, 0.05f, 0.33f, 1}, 0.5f + 0.7f * crush + pile);
    return Mix(c, {0.07f, 0.01f, 0.1f, 1}, Vignette(p) * 0.9f);
}

Color ArtDeco(const Place& p) {
    const float x = p.x / p.s, y = p.y / p.s;
    // Fans: rings around points on a grid, the lower half of each cell.
    constexpr float kCell = 120;
    // Each pixel is measured from one centre: the nearest multiple of 120 across, on the lower
    // edge of its row. The point (130, 50) belongs to (120, 120), with r about 70.7.
    const float cx = kCell * Round(x / kCell), cy = kCell * Floor(y / kCell) + kCell;
    const float r = std::hypot(x - cx, y - cy);
    // The far corners of a cell are about 134 units away; the cut at 117.6 drops the ring at 128
    // and makes 112 the outermost.
    const float ring = LineCoverage(DistanceToGrid(r, 16), 1.4f) * (r < kCell * 0.98f ? 1 : 0);
    Color c = Mix({0.06f, 0.22f, 0.2f, 1}, {0.03f, 0.12f, 0.11f, 1}, p.v);
    c = Mix(c, {0.82f, 0.66f, 0.32f, 1}, ring * 0.55f);
    return Mix(c, {0.01f, 0.05f, 0.05f, 1}, Vignette(p) * 0.8f);
}

Color Ocean(const Place& p) {
    const float x = p.x / p.s, y = p.y / p.s;
    // Each term is small only near the lines where its noise crosses zero, so light appears where
    // two unrelated fields do so together. A sum of 0.1 gives a blend of 0.3; from 0.35 up there
    // is none.
    const float caustic = std::abs(Fractal(x, y, 220, 31)) + std::abs(Fractal(x + 500, y, 160, 37));
    Color c = Mix({0.05f, 0.42f, 0.62f, 1}, {0.01f, 0.12f, 0.3f, 1}, p.v);
    c = Mix(c, {0.45f, 0.85f, 0.95f, 1}, engine::Clamp01(0.35f - caustic) * 1.2f);
    return Mix(c, {0.0f, 0.04f, 0.12f, 1}, Vignette(p) * 0.7f);
}

Color Sunset(const Place& p) {
    const float dx = (p.u - 0.5f), dy = p.v - 1.05f;
    // Rays spread from a point just below the bottom edge. The angle is scaled so that half a turn
    // is 28, with a ray centred on each whole number.
    const float turn = FastAtan2(dy, dx) / kPi * 28;
    const float ray =
        LineCoverage(DistanceToGrid(turn, 1), 0.22f) * engine::Clamp01(std::hypot(dx, dy) - 0.15f);
    Color c = Mix({0.98f, 0.62f, 0.3f, 1}, {0.55f, 0.16f, 0.32f, 1}, engine::Clamp01(1.1f - p.v));
    c = Mix(c, {0.24f, 0.07f, 0.25f, 1}, engine::Clamp01(0.5f - p.v) * 1.6f);
    c = Mix(c, {1, 0.85f, 0.6f, 1}, ray * 0.18f);
    return Mix(c, {0.12f, 0.03f, 0.1f, 1}, Vignette(p) * 0.6f);
}

struct BackgroundDesign {
    const char* name;
    Color (*color)(const Place&);
};

// A design's position here is the number callers pass, so reordering the table changes which
// picture a number gives.
constexpr BackgroundDesign kBackgroundDesigns[] = {
    {"walnut planks", Walnut},  {"slate", Slate}, {"violet velvet", Velvet},
    {"art deco fans", ArtDeco}, {"ocean", Ocean}, {"sunset", Sunset}};

}  // namespace

std::vector<std::shared_ptr<const engine::Sprite>> MakeShopBacks() {
    const BackDesign designs[] = {
        {"teal waves", Waves, nullptr},
        {"gold herringbone", Herringbone, nullptr},
        {"scarlet spades", Spades, DrawHeartDiamond},
        {"ice zigzags", Zigzags, nullptr},
        {"copper tartan", Tartan, nullptr},
        {"night sky", NightSky, DrawMoon},
    };
    std::vector<std::shared_ptr<const engine::Sprite>> backs;
    for (const BackDesign& d : designs)
        backs.push_back(PrintBack(d, std::string("shop back: ") + d.name));
    return backs;
}

int ShopBackgroundCount() {
    return static_cast<int>(std::size(kBackgroundDesigns));
}

// `k` indexes the table directly and must lie between 0 and ShopBackgroundCount() - 1.
std::shared_ptr<const engine::Sprite> MakeShopBackground(int k, int width, int height) {
    const BackgroundDesign& d = kBackgroundDesigns[k];
    // Scale follows the width alone, so a taller picture shows more of a pattern instead of a
    // stretched one.
    const float s = static_cast<float>(width) / 1080.0f;
    Canvas picture(width, height);
    picture.Shade([&](int x, int y) {
        const Place p{x + 0.5f, y + 0.5f, (x + 0.5f) / width, (y + 0.5f) / height, s};
        return d.color(p);
    });
    return std::move(picture).Finish(std::string("shop background: ") + d.name);
}

std::shared_ptr<const engine::Sprite> MakeMiniature(const engine::Sprite& picture, int width,
                                                    int height) {
    const engine::Texture& t = *picture.texture;
    const std::vector<uint32_t>& pixels = t.Pixels();
    Canvas small(width, height);
    small.Shade([&](int x, int y) {
        // Integer division cuts the source into spans that touch without overlapping: 250 pixels
        // shrunk to 100 give 0 to 1, 2 to 4, 5 to 6 and so on. When enlarging, a span could come
        // out empty; max keeps one pixel in it, so the division by n below is never by zero.
        const int x0 = x * t.width / width, x1 = std::max(x0 + 1, (x + 1) * t.width / width);
        const int y0 = y * t.height / height, y1 = std::max(y0 + 1, (y + 1) * t.height / height);
        float r = 0, g = 0, b = 0, a = 0;
        for (int sy = y0; sy < y1; ++sy)
            for (int sx = x0; sx < x1; ++sx) {
                const Color c = Unpack(pixels[static_cast<size_t>(sy) * t.width + sx]);
                r += c.r, g += c.g, b += c.b, a += c.a;
            }
        const float n = static_cast<float>((x1 - x0) * (y1 - y0));
        return Color{r / n, g / n, b / n, a / n};
    });
    return std::move(small).Finish(picture.name + " (miniature)");
}

}  // namespace art
