/*
 * Draws the art of the controls and effects in code, each picture in the same way: shapes become
 * coverage masks or per-pixel shading, a `Canvas` lays them over one another in drawing order, and
 * `Finish` turns the canvas into a sprite under a name. The button and the panel take their size
 * from the caller, scale their corners with it and carry it in their names; the dot, the sparkle
 * and the glow have fixed sizes. The functions share no state, and each call draws afresh.
 */
#include "assets/Widgets.h"

#include <string>

#include "assets/Patterns.h"
#include "assets/Shapes.h"

namespace art {

using engine::Color;

// Two boxes share the top and side edges: a mid-grey one of full height, then a lighter face
// shorter by `lip`, so the grey shows only as a strip along the bottom. At height 100 the radius
// is 34, the lip 7 and the face 93 high; the radius stops growing at 44, and the lip never falls
// below 4.
std::shared_ptr<const engine::Sprite> MakeButton(int width, int height) {
    const float radius = std::min(height * 0.34f, 44.0f);
    const float lip = std::max(4.0f, height * 0.07f);
    const float w = static_cast<float>(width), faceH = height - lip;
    Canvas c(width, height);
    c.Draw(RoundedBoxMask(width, height, radius), 0, 0, Solid{{0.5f, 0.5f, 0.5f, 1}});
    const Mask face = FromDistance(width, height, [&](float x, float y) {
        return RoundedBoxDistance(x, y, w * 0.5f, faceH * 0.5f, w * 0.5f, faceH * 0.5f, radius);
    });
    c.Draw(face, 0, 0,
           VerticalGradient{{0.94f, 0.94f, 0.94f, 1}, {0.74f, 0.74f, 0.74f, 1}, 0, faceH});
    // A bright line just inside the top edge catches the light.
    const Mask shine = FromDistance(width, height, [&](float x, float y) {
        const float d = RoundedBoxDistance(x, y, w * 0.5f, faceH * 0.5f, w * 0.5f - 2,
                                           faceH * 0.5f - 2, radius - 2);
        // The first term is negative only for `d` between -2 and 0, a line two pixels wide inside
        // the inset box; the second cuts it off below 45% of the face. The gradient reaches zero
        // alpha at that same height, so the cut doesn't show.
        return std::max(std::abs(d + 1) - 1, y - faceH * 0.45f);
    });
    c.Draw(shine, 0, 0, VerticalGradient{{1, 1, 1, 0.9f}, {1, 1, 1, 0}, 0, faceH * 0.45f});
    return std::move(c).Finish("button " + std::to_string(width) + "x" + std::to_string(height));
}

std::shared_ptr<const engine::Sprite> MakePanel(int width, int height) {
    // The corner is 8% of the shorter side, up to 40 pixels, which is reached at 500.
    const float radius = std::min(std::min(width, height) * 0.08f, 40.0f);
    Canvas c(width, height);
    c.Draw(RoundedBoxMask(width, height, radius), 0, 0,
           VerticalGradient{{0.17f, 0.21f, 0.34f, 0.98f},
                            {0.07f, 0.09f, 0.16f, 0.98f},
                            0,
                            static_cast<float>(height)});
    c.Draw(RoundedBoxOutline(width, height, radius, 4), 0, 0, Solid{{0.88f, 0.7f, 0.32f, 1}});
    c.Draw(RoundedBoxOutline(width, height, radius - 10, 1.5f, 12), 0, 0, Solid{{1, 1, 1, 0.1f}});
    return std::move(c).Finish("panel " + std::to_string(width) + "x" + std::to_string(height));
}

std::shared_ptr<const engine::Sprite> MakeParticleDot() {
    constexpr int kSize = 48;
    Canvas c(kSize, kSize);
    Mask dot(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // The half pixel samples at pixel centres, which keeps the dot symmetric: x runs from
            // about -0.98 to 0.98.
            const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
            const float t = engine::Clamp01(1 - std::sqrt(dx * dx + dy * dy));
            // Smoothstep flattens the falloff at the centre and the rim: a quarter of the way in
            // from the rim gives about 0.16, halfway 0.5. Corners lie beyond radius 1 and clamp to
            // 0.
            dot.at(x, y) = t * t * (3 - 2 * t);
        }
    c.Draw(dot, 0, 0, Solid{{1, 1, 1, 1}});
    return std::move(c).Finish("particle dot");
}

std::shared_ptr<const engine::Sprite> MakeSparkle() {
    constexpr int kSize = 64;
    Canvas c(kSize, kSize);
    const Mask star = UnitShape(kSize, kSize, [](float x, float y) {
        // The square roots bend the sides inwards: the points reach 0.95 squared, about 0.90,
        // along the axes, but only about 0.23 in x and y on the diagonals.
        return std::sqrt(std::abs(x)) + std::sqrt(std::abs(y)) <= 0.95f;
    });
    c.Draw(Blur(star, 6), -6, -6, Solid{{1, 1, 1, 0.55f}});
    c.Draw(star, 0, 0, Solid{{1, 1, 1, 1}});
    return std::move(c).Finish("sparkle");
}

std::shared_ptr<const engine::Sprite> MakeGlow() {
    constexpr int kSize = 256;
    constexpr int kRays = 12;
    constexpr float kPi = 3.14159265f;
    Canvas c(kSize, kSize);
    c.Shade([](int x, int y) {
        const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float halo = engine::Clamp01(1 - r);
        // The angle becomes 0 to 12, with a ray at each whole number. The ray count must stay
        // whole, or the pattern would break where the angle wraps round.
        const float turn = (FastAtan2(dy, dx) + kPi) / (2 * kPi) * kRays;
        const float ray = 1 - 2 * DistanceToGrid(turn, 1);  // 1 along a ray, 0 between
        // Rays change only part of the alpha: halfway out it is 0.25 along a ray and about 0.14
        // between two, and it reaches 0 at radius 1, inside the picture's edge.
        const float a = halo * halo * (0.55f + 0.45f * ray * ray);
        return Color{1, 0.9f, 0.55f, a};
    });
    return std::move(c).Finish("glow");
}

}  // namespace art
