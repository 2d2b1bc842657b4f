#include "assets/TableArt.h"

#include <string>

#include "assets/CardBlank.h"
#include "assets/Patterns.h"
#include "assets/Shapes.h"

namespace art {

namespace {

using engine::Color;

struct Cloth {
    const char* name;
    Color middle, edge;
};

constexpr Cloth kCloths[] = {
    {"casino green", {0.14f, 0.52f, 0.31f, 1}, {0.02f, 0.19f, 0.10f, 1}},
    {"royal blue", {0.13f, 0.35f, 0.64f, 1}, {0.02f, 0.08f, 0.23f, 1}},
    {"burgundy", {0.56f, 0.13f, 0.19f, 1}, {0.17f, 0.02f, 0.05f, 1}},
    {"deep teal", {0.09f, 0.46f, 0.49f, 1}, {0.01f, 0.14f, 0.17f, 1}},
    {"graphite", {0.3f, 0.31f, 0.35f, 1}, {0.06f, 0.06f, 0.08f, 1}},
};

Canvas Slot(Color fill, Color rim) {
    Canvas slot(kCardWidth, kCardHeight);
    slot.Draw(RoundedBoxMask(kCardWidth, kCardHeight, kCardRadius), 0, 0, Solid{fill});
    slot.Draw(RoundedBoxOutline(kCardWidth, kCardHeight, kCardRadius, 3, 1), 0, 0, Solid{rim});
    return slot;
}

}  // namespace

std::vector<std::shared_ptr<const engine::Sprite>> MakeBackgrounds(int width, int height) {
    // One cloth for every colour: a fine grain and a soft clouding, sized with the picture so a
    // thumbnail looks like the table it stands for. The clouding is interpolated from a coarse
    // grid of noise rather than computed per pixel, which keeps the felt cheap to make.
    const float cell = 64.0f * static_cast<float>(width) / 270.0f;
    const int gw = static_cast<int>(width / cell) + 2, gh = static_cast<int>(height / cell) + 2;
    std::vector<float> cloud(static_cast<size_t>(gw) * gh);
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) cloud[static_cast<size_t>(y) * gw + x] = SignedNoise(x, y, 13);
    const size_t count = static_cast<size_t>(width) * height;
    std::vector<float> grain(count), shade(count);
    for (int y = 0; y < height; ++y) {
        const float fy = y / cell, ty = fy - Floor(fy);
        const int iy = static_cast<int>(fy);
        // Lit from above the lanes, darker towards the edges and most in the corners.
        const float dy = static_cast<float>(y) / height - 0.42f;
        for (int x = 0; x < width; ++x) {
            const float fx = x / cell, tx = fx - Floor(fx);
            const float* c = &cloud[static_cast<size_t>(iy) * gw + static_cast<int>(fx)];
            const float soft = engine::LerpUnclamped(engine::LerpUnclamped(c[0], c[1], tx),
                                                     engine::LerpUnclamped(c[gw], c[gw + 1], tx),
                                                     ty * ty * (3 - 2 * ty));
            const size_t i = static_cast<size_t>(y) * width + x;
            grain[i] = 1 + 0.028f * SignedNoise(x, y, 7) + 0.03f * soft;
            const float dx = (static_cast<float>(x) / width - 0.5f) * 1.7f;
            shade[i] = engine::Clamp01((dx * dx + dy * dy * 1.2f) * 1.55f);
        }
    }
    std::vector<std::shared_ptr<const engine::Sprite>> list;
    for (const Cloth& cloth : kCloths) {
        // Plain arithmetic per pixel: the cloth colours keep every channel inside 0 to 1.
        const Color m = cloth.middle, e = cloth.edge;
        Canvas felt(width, height);
        felt.Shade([&](int x, int y) {
            const size_t i = static_cast<size_t>(y) * width + x;
            const float t = shade[i], g = grain[i];
            return Color{(m.r + (e.r - m.r) * t) * g, (m.g + (e.g - m.g) * t) * g,
                         (m.b + (e.b - m.b) * t) * g, 1};
        });
        list.push_back(std::move(felt).Finish(std::string("felt: ") + cloth.name));
    }
    return list;
}

std::shared_ptr<const engine::Sprite> MakeLaneSlot() {
    Canvas slot = Slot({1, 1, 1, 0.07f}, {1, 1, 1, 0.3f});
    slot.Draw(RoundedBoxOutline(kCardWidth, kCardHeight, kCardRadius - 8, 1.5f, 9), 0, 0,
              Solid{{1, 1, 1, 0.12f}});
    return std::move(slot).Finish("lane slot");
}

// Played cards never come back to the stock, so its empty place is a plain slot: no turn-over
// arrow that would promise a recycle.
std::shared_ptr<const engine::Sprite> MakeStockEnabled() {
    Canvas slot = Slot({1, 1, 1, 0.09f}, {1, 1, 1, 0.42f});
    slot.Draw(RoundedBoxOutline(kCardWidth, kCardHeight, kCardRadius - 8, 1.5f, 9), 0, 0,
              Solid{{1, 1, 1, 0.16f}});
    return std::move(slot).Finish("stock: can turn");
}

std::shared_ptr<const engine::Sprite> MakeStockBlocked() {
    Canvas slot = Slot({0, 0, 0, 0.28f}, {1, 1, 1, 0.16f});
    const float cx = kCardWidth * 0.5f, cy = kCardHeight * 0.5f, arm = 34;
    const Mask cross = FromDistance(kCardWidth, kCardHeight, [&](float x, float y) {
        return std::min(CapsuleDistance(x, y, cx - arm, cy - arm, cx + arm, cy + arm, 5),
                        CapsuleDistance(x, y, cx - arm, cy + arm, cx + arm, cy - arm, 5));
    });
    slot.Draw(cross, 0, 0, Solid{{1, 1, 1, 0.3f}});
    return std::move(slot).Finish("stock: blocked");
}

std::shared_ptr<const engine::Sprite> MakeHighlightFrame() {
    constexpr int m = kHighlightMargin;
    constexpr int w = kCardWidth + 2 * m, h = kCardHeight + 2 * m;
    Canvas frame(w, h);
    const Mask ring = RoundedBoxOutline(w, h, kCardRadius + 2, 6, m - 3);
    frame.Draw(Blur(ring, 12), -12, -12, Solid{{1, 0.8f, 0.25f, 1}});
    frame.Draw(RoundedBoxOutline(w, h, kCardRadius + 2, 3.5f, m - 3), 0, 0,
               Solid{{1, 0.93f, 0.6f, 1}});
    return std::move(frame).Finish("highlight frame");
}

std::shared_ptr<const engine::Sprite> MakeCardShadow() {
    constexpr int m = kShadowMargin;
    const Mask card = RoundedBoxMask(kCardWidth, kCardHeight, kCardRadius);
    Canvas shadow(kCardWidth + 2 * m, kCardHeight + 2 * m);
    shadow.Draw(Blur(card, m), 0, 0, Solid{{0, 0, 0, 0.5f}});
    return std::move(shadow).Finish("card shadow");
}

}  // namespace art
