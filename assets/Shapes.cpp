#include "assets/Shapes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace art {

namespace {

bool InCircle(float x, float y, float cx, float cy, float r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// A lobed body narrowing to a point: the lower part of a heart or, flipped, a spade's blade.
// `t` runs from 0 where the lobes are widest to 1 at the tip; the sides stay convex and meet
// the lobes without a kink.
float PointHalfWidth(float widest, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return widest * (1 - t * std::sqrt(t));
}

// The stem under a spade or a club: narrow at the top, flaring into a base with concave sides.
bool InStem(float x, float y, float top) {
    if (y < -1 || y > top) return false;
    const float s = (top - y) / (top + 1);
    return std::abs(x) <= 0.07f + 0.33f * s * s * std::sqrt(std::sqrt(s));
}

bool InHeart(float x, float y) {
    if (InCircle(x, y, -0.48f, 0.42f, 0.5f) || InCircle(x, y, 0.48f, 0.42f, 0.5f)) return true;
    if (y > 0.42f || y < -0.98f) return false;
    return std::abs(x) <= PointHalfWidth(0.98f, (0.42f - y) / 1.4f);
}

bool InSpade(float x, float y) {
    if (InCircle(x, y, -0.46f, -0.12f, 0.46f) || InCircle(x, y, 0.46f, -0.12f, 0.46f)) return true;
    if (y >= -0.12f && y <= 1 && std::abs(x) <= PointHalfWidth(0.92f, (y + 0.12f) / 1.12f))
        return true;
    return InStem(x, y, -0.2f);
}

bool InClub(float x, float y) {
    for (auto [cx, cy] : {std::pair{0.0f, 0.45f}, {-0.47f, -0.1f}, {0.47f, -0.1f}})
        if (InCircle(x, y, cx, cy, 0.4f)) return true;
    if (InCircle(x, y, 0, 0.05f, 0.24f)) return true;
    return InStem(x, y, -0.1f);
}

bool InDiamond(float x, float y) {
    // Slightly hollow sides, as printed pips have them: the product term pulls the middle of
    // each side in towards the centre.
    const float u = std::abs(x) / 0.8f, v = std::abs(y);
    return u + v + 0.6f * u * v <= 1;
}

// The top edge of a crown: straight lines between alternate tips and dips, (x, height) pairs.
float Skyline(std::initializer_list<std::pair<float, float>> points, float x) {
    const std::pair<float, float>* previous = nullptr;
    for (const auto& p : points) {
        if (x <= p.first) {
            if (!previous) return p.second;
            const float t = (x - previous->first) / (p.first - previous->first);
            return previous->second + (p.second - previous->second) * t;
        }
        previous = &p;
    }
    return previous ? previous->second : 0;
}

}  // namespace

float RoundedBoxDistance(float x, float y, float cx, float cy, float hx, float hy, float r) {
    const float qx = std::abs(x - cx) - (hx - r);
    const float qy = std::abs(y - cy) - (hy - r);
    // Only the corners are round; everywhere else the nearer straight side decides.
    if (qx > 0 && qy > 0) return std::sqrt(qx * qx + qy * qy) - r;
    return std::max(qx, qy) - r;
}

float CapsuleDistance(float x, float y, float ax, float ay, float bx, float by, float half) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float ex = px - dx * t, ey = py - dy * t;
    return std::sqrt(ex * ex + ey * ey) - half;
}

bool InsideSuit(Suit suit, float x, float y) {
    switch (suit) {
        case Suit::Clubs:
            return InClub(x, y);
        case Suit::Diamonds:
            return InDiamond(x, y);
        case Suit::Hearts:
            return InHeart(x, y);
        case Suit::Spades:
            return InSpade(x, y);
    }
    return false;
}

Mask SuitMask(Suit suit, int height) {
    return Trimmed(
        UnitShape(height, height, [suit](float x, float y) { return InsideSuit(suit, x, y); }));
}

bool InsideCrown(Crown crown, float x, float y) {
    if (std::abs(x) > 1 || y < -1) return false;
    switch (crown) {
        case Crown::King: {
            if (std::abs(x) <= 0.86f && y <= -0.5f) return true;
            for (auto [tx, ty] : {std::pair{-0.86f, 0.36f},
                                  {-0.43f, 0.58f},
                                  {0.0f, 0.8f},
                                  {0.43f, 0.58f},
                                  {0.86f, 0.36f}})
                if (InCircle(x, y, tx, ty, 0.12f)) return true;
            return std::abs(x) <= 0.86f && y > -0.5f &&
                   y <= Skyline({{-0.86f, 0.3f},
                                 {-0.64f, -0.12f},
                                 {-0.43f, 0.52f},
                                 {-0.22f, 0.0f},
                                 {0.0f, 0.72f},
                                 {0.22f, 0.0f},
                                 {0.43f, 0.52f},
                                 {0.64f, -0.12f},
                                 {0.86f, 0.3f}},
                                x);
        }
        case Crown::Queen: {
            if (std::abs(x) <= 0.8f && y <= -0.45f) return true;
            for (auto [tx, ty] : {std::pair{-0.8f, 0.32f},
                                  {0.0f, 0.66f},
                                  {0.8f, 0.32f},
                                  {-0.4f, 0.14f},
                                  {0.4f, 0.14f}})
                if (InCircle(x, y, tx, ty, 0.13f)) return true;
            return std::abs(x) <= 0.8f && y > -0.45f &&
                   y <= Skyline({{-0.8f, 0.24f},
                                 {-0.58f, -0.2f},
                                 {-0.4f, 0.06f},
                                 {-0.2f, -0.2f},
                                 {0.0f, 0.56f},
                                 {0.2f, -0.2f},
                                 {0.4f, 0.06f},
                                 {0.58f, -0.2f},
                                 {0.8f, 0.24f}},
                                x);
        }
        case Crown::Jack: {
            // A low coronet: a band arched on top, three balls above it.
            if (std::abs(x) <= 0.82f && y <= -0.4f + 0.22f * (1 - x * x)) return true;
            for (auto [tx, ty] : {std::pair{-0.56f, -0.02f}, {0.0f, 0.16f}, {0.56f, -0.02f}})
                if (InCircle(x, y, tx, ty, 0.17f)) return true;
            return false;
        }
    }
    return false;
}

bool InsideCrownJewels(Crown crown, float x, float y) {
    const float band = crown == Crown::Jack ? -0.7f : -0.76f;
    for (float jx : {-0.46f, 0.0f, 0.46f})
        if (InCircle(x, y, jx, band, jx == 0 ? 0.13f : 0.1f)) return true;
    return false;
}

namespace {

// Rasterises a distance that only changes within `margin` pixels of the mask's edges; the
// middle is filled with `middle` without evaluating it, which keeps big panels cheap.
template <class Distance>
Mask FromEdgeDistance(int width, int height, float margin, float middle, Distance distance) {
    Mask m(width, height);
    const int band = static_cast<int>(std::ceil(margin));
    for (int y = 0; y < height; ++y) {
        const bool nearTopOrBottom = y < band || y >= height - band;
        for (int x = 0; x < width; ++x) {
            if (!nearTopOrBottom && x == band && width - band > band) {
                std::fill(&m.at(band, y), &m.at(width - band - 1, y) + 1, middle);
                x = width - band - 1;
                continue;
            }
            m.at(x, y) = EdgeCoverage(distance(x + 0.5f, y + 0.5f));
        }
    }
    return m;
}

}  // namespace

Mask RoundedBoxMask(int width, int height, float radius, float inset) {
    const float hx = width * 0.5f - inset, hy = height * 0.5f - inset;
    return FromEdgeDistance(width, height, inset + radius + 1, 1, [&](float x, float y) {
        return RoundedBoxDistance(x, y, width * 0.5f, height * 0.5f, hx, hy, radius);
    });
}

Mask RoundedBoxOutline(int width, int height, float radius, float thickness, float inset) {
    const float hx = width * 0.5f - inset, hy = height * 0.5f - inset;
    return FromEdgeDistance(
        width, height, inset + radius + thickness + 1, 0, [&](float x, float y) {
            const float d = RoundedBoxDistance(x, y, width * 0.5f, height * 0.5f, hx, hy, radius);
            return std::abs(d + thickness * 0.5f) - thickness * 0.5f;
        });
}

}  // namespace art
