#include "assets/CardBacks.h"

#include <string>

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

// Shading from the middle of the panel to its corners.
Color Radial(Color middle, Color corner, float x, float y) {
    const float dx = (x - kCx) / kCx, dy = (y - kCy) / kCy;
    return Mix(middle, corner, (dx * dx + dy * dy) * 0.5f);
}

// A thin line following the panel's edge `inset` pixels in.
float FrameLine(float x, float y, float inset, float halfWidth) {
    constexpr float kRadius = 8;
    // Only pixels between the straight edges and the deepest point of the rounded corners
    // can touch the line.
    const float toEdge = std::min(std::min(x, kPanelW - x), std::min(y, kPanelH - y));
    if (toEdge < inset - halfWidth - 1 || toEdge > inset + kRadius + halfWidth + 1) return 0;
    const float d = RoundedBoxDistance(x, y, kCx, kCy, kCx - inset, kCy - inset, kRadius);
    return LineCoverage(d, halfWidth);
}

// Deep blue with a fine diagonal lattice.
Color Lattice(float x, float y) {
    const Color base = Radial({0.17f, 0.35f, 0.78f, 1}, {0.07f, 0.16f, 0.45f, 1}, x, y);
    const float d1 = DistanceToGrid(x + y, 17) * 0.7071f;
    const float d2 = DistanceToGrid(x - y, 17) * 0.7071f;
    const float line = std::max(LineCoverage(d1, 0.55f), LineCoverage(d2, 0.55f));
    Color c = Mix(base, {0.45f, 0.64f, 1, 1}, line * 0.55f);
    return Mix(c, kGold, FrameLine(x, y, 6, 0.9f));
}

// +1 and -1 in alternate bands `period` pixels wide, ramping over a pixel between them.
float Bands(float v, float period) {
    const bool odd = static_cast<int>(Floor(v / period)) & 1;
    const float ramp = engine::Clamp01(DistanceToGrid(v, period) / 0.75f);
    return odd ? -ramp : ramp;
}

// Crimson diamond checks inside a double white rule.
Color Checks(float x, float y) {
    constexpr float kCell = 10.6f;
    const float t = 0.5f + 0.5f * Bands((x + y) * 0.7071f, kCell) * Bands((x - y) * 0.7071f, kCell);
    Color c = Mix({0.72f, 0.1f, 0.15f, 1}, {0.55f, 0.05f, 0.1f, 1}, t);
    const float rule = std::max(FrameLine(x, y, 6, 1.0f), FrameLine(x, y, 11, 0.6f));
    return Mix(c, {1, 0.93f, 0.9f, 1}, rule * 0.9f);
}

// Emerald with interlaced wavy rings around the middle, like an engraved banknote.
Color Guilloche(float x, float y) {
    const Color base = Radial({0.1f, 0.5f, 0.33f, 1}, {0.03f, 0.27f, 0.17f, 1}, x, y);
    const float dx = x - kCx, dy = y - kCy;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float wave = 3.0f * std::sin(FastAtan2(dy, dx) * 10);
    const float a = LineCoverage(DistanceToGrid(r + wave, 9), 0.5f);
    const float b = LineCoverage(DistanceToGrid(r - wave, 9), 0.5f);
    Color c = Mix(base, {0.62f, 0.95f, 0.76f, 1}, std::max(a, b) * 0.5f);
    return Mix(c, kGold, std::max(FrameLine(x, y, 5, 0.9f), FrameLine(x, y, 9, 0.5f)));
}

// Midnight rays from the centre with a gold rim.
Color Sunburst(float x, float y) {
    constexpr int kRays = 36;
    const float dx = x - kCx, dy = y - kCy;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float turn = (FastAtan2(dy, dx) + kPi) / (2 * kPi) * kRays;
    const bool light = static_cast<int>(Floor(turn)) & 1;
    const float edge = DistanceToGrid(turn, 1) * r * (2 * kPi / kRays);  // pixels to a ray edge
    const float t = light ? 1 - LineCoverage(edge, 0) : LineCoverage(edge, 0);
    const Color base = Radial({0.16f, 0.2f, 0.42f, 1}, {0.05f, 0.06f, 0.16f, 1}, x, y);
    Color c = Mix(base, Mix(base, {0.36f, 0.42f, 0.74f, 1}, 0.35f), t);
    const float ring = std::max(LineCoverage(r - 52, 1.5f), LineCoverage(r - 46, 0.6f));
    c = Mix(c, kGold, ring);
    return Mix(c, kGold, std::max(FrameLine(x, y, 5, 1.2f), FrameLine(x, y, 9, 0.5f)));
}

// Plum with staggered dots.
Color Dots(float x, float y) {
    constexpr float kStep = 16;
    const Color base = Radial({0.48f, 0.2f, 0.62f, 1}, {0.25f, 0.07f, 0.36f, 1}, x, y);
    const float row = Round(y / kStep);
    const float shift = static_cast<int>(row) & 1 ? kStep * 0.5f : 0;
    const float dx = DistanceToGrid(x - shift, kStep), dy = y - row * kStep;
    const float dot = EdgeCoverage(std::sqrt(dx * dx + dy * dy) - 3.6f);
    Color c = Mix(base, {0.85f, 0.62f, 0.98f, 1}, dot * 0.6f);
    return Mix(c, {0.96f, 0.88f, 1, 1}, FrameLine(x, y, 6, 0.8f) * 0.8f);
}

// A gold-rimmed disc in the middle of the card.
void DrawMedallion(Canvas& card, Color fill) {
    const Mask disc = FromDistance(96, 96, [](float x, float y) {
        return std::sqrt((x - 48) * (x - 48) + (y - 48) * (y - 48)) - 44;
    });
    const Mask ring = FromDistance(96, 96, [](float x, float y) {
        return std::abs(std::sqrt((x - 48) * (x - 48) + (y - 48) * (y - 48)) - 41) - 2;
    });
    DrawCentred(card, disc, kCardWidth * 0.5f, kCardHeight * 0.5f, Solid{fill});
    DrawCentred(card, ring, kCardWidth * 0.5f, kCardHeight * 0.5f, Solid{kGold});
}

// The four suits in gold around the middle of the lattice back.
void DrawSuitRosette(Canvas& card) {
    DrawMedallion(card, {0.06f, 0.13f, 0.38f, 1});
    const float cx = kCardWidth * 0.5f, cy = kCardHeight * 0.5f;
    const float offsets[4][2] = {{0, -19}, {19, 0}, {0, 19}, {-19, 0}};
    const Suit order[4] = {Suit::Spades, Suit::Hearts, Suit::Clubs, Suit::Diamonds};
    for (int i = 0; i < 4; ++i)
        DrawCentred(card, SuitMask(order[i], 21), cx + offsets[i][0], cy + offsets[i][1],
                    Solid{kGold});
}

// One gold club in the middle of the engraved rings.
void DrawClubMedallion(Canvas& card) {
    DrawMedallion(card, {0.04f, 0.3f, 0.19f, 1});
    DrawCentred(card, SuitMask(Suit::Clubs, 46), kCardWidth * 0.5f, kCardHeight * 0.5f,
                VerticalGradient{{1, 0.92f, 0.6f, 1}, {0.85f, 0.6f, 0.15f, 1}, 145, 191});
}

// A four-pointed gold star in the middle of the sunburst.
void DrawStar(Canvas& card) {
    const Mask star = UnitShape(80, 80, [](float x, float y) {
        const float ax = std::abs(x), ay = std::abs(y);
        return std::sqrt(ax) + std::sqrt(ay) <= 1;  // an astroid: four sharp points
    });
    DrawCentred(card, Grow(star, 2), kCardWidth * 0.5f, kCardHeight * 0.5f,
                Solid{{0.3f, 0.22f, 0.05f, 1}});
    DrawCentred(card, star, kCardWidth * 0.5f, kCardHeight * 0.5f,
                VerticalGradient{{1, 0.92f, 0.6f, 1}, {0.85f, 0.6f, 0.15f, 1}, 128, 208});
}

}  // namespace

std::shared_ptr<const engine::Sprite> PrintBack(const BackDesign& d, std::string name) {
    static const Canvas blank =
        BlankCard({1, 1, 1, 1}, {0.93f, 0.93f, 0.94f, 1}, {0.55f, 0.55f, 0.6f, 1});
    static const Mask panelShape = RoundedBoxMask(kPanelW, kPanelH, kCardRadius - kBackInset + 1);
    Canvas panel(kPanelW, kPanelH);
    panel.Shade([&](int x, int y) { return d.pattern(x + 0.5f, y + 0.5f); });
    panel.Clip(panelShape);
    Canvas card = blank;
    card.Place(panel, kBackInset, kBackInset);
    if (d.emblem) d.emblem(card);
    return std::move(card).Finish(std::move(name));
}

std::shared_ptr<const engine::Sprite> MakeCardBack(size_t which) {
    static const BackDesign designs[kCardBackCount] = {
        {"royal lattice", Lattice, DrawSuitRosette},
        {"crimson checks", Checks, nullptr},
        {"emerald rings", Guilloche, DrawClubMedallion},
        {"midnight sunburst", Sunburst, DrawStar},
        {"plum dots", Dots, nullptr}};
    const BackDesign& d = designs[which];
    return PrintBack(d, std::string("back: ") + d.name);
}

std::vector<std::shared_ptr<const engine::Sprite>> MakeCardBacks() {
    std::vector<std::shared_ptr<const engine::Sprite>> backs;
    for (size_t i = 0; i < kCardBackCount; ++i) backs.push_back(MakeCardBack(i));
    return backs;
}

}  // namespace art
