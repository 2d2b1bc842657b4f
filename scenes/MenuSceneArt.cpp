#include "scenes/MenuSceneArt.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

namespace scenes::menuart {
namespace {

// Drawn at half the size they cover: the renderer scales them up smoothly, and the menu
// reloads after every match, so each shape is made once and kept.
constexpr float kDetail = 0.5f;

uint32_t Pack(engine::Color c) {
    auto ch = [](float v) { return static_cast<uint32_t>(engine::Clamp01(v) * 255 + 0.5f); };
    return ch(c.r) << 24 | ch(c.g) << 16 | ch(c.b) << 8 | ch(c.a);
}

// How much of the pixel at (x, y) lies inside a rounded rectangle of w x h centred in the
// picture, smoothed over one pixel so the edges do not stair-step.
float Coverage(float x, float y, float cx, float cy, float w, float h, float r) {
    r = std::clamp(r, 0.0f, std::min(w, h) / 2);
    const float dx = std::max(std::abs(x - cx) - (w / 2 - r), 0.0f);
    const float dy = std::max(std::abs(y - cy) - (h / 2 - r), 0.0f);
    const float outside = std::sqrt(dx * dx + dy * dy) - r;
    return engine::Clamp01(0.5f - outside);
}

SpritePtr Shape(engine::Vector2 size, float radius, float thickness) {
    using Key = std::tuple<float, float, float, float>;
    static std::map<Key, SpritePtr> made;
    const Key key{size.x, size.y, radius, thickness};
    if (auto it = made.find(key); it != made.end()) return it->second;

    const int tw = std::max(4, static_cast<int>(std::lround(size.x * kDetail)));
    const int th = std::max(4, static_cast<int>(std::lround(size.y * kDetail)));
    // Painted when first drawn: a headless run never shows it.
    auto t = engine::Texture::OnFirstUse("menu shape", tw, th, [tw, th, radius, thickness] {
        const float w = static_cast<float>(tw), h = static_cast<float>(th);
        const float r = radius * kDetail, rim = thickness * kDetail;
        std::vector<uint32_t> pixels(static_cast<size_t>(tw * th));
        for (int py = 0; py < th; ++py) {
            for (int px = 0; px < tw; ++px) {
                const float x = px + 0.5f, y = py + 0.5f;
                float a = Coverage(x, y, w / 2, h / 2, w, h, r);
                if (rim > 0) a -= Coverage(x, y, w / 2, h / 2, w - 2 * rim, h - 2 * rim, r - rim);
                pixels[static_cast<size_t>(py * tw + px)] = Pack({1, 1, 1, a});
            }
        }
        return pixels;
    }, true);  // shapes only: painted alone
    return made[key] = engine::Sprite::FromTexture(t);
}

}  // namespace

SpritePtr Rounded(engine::Vector2 size, float radius) {
    return Shape(size, radius, 0);
}

SpritePtr Rim(engine::Vector2 size, float radius, float thickness) {
    return Shape(size, radius, thickness);
}

SpritePtr VerticalWash(engine::Color top, engine::Color middle, engine::Color bottom) {
    auto t = std::make_shared<engine::Texture>();
    t->name = "menu wash";
    t->width = 2;
    t->height = 64;
    for (int y = 0; y < t->height; ++y) {
        const float f = static_cast<float>(y) / (t->height - 1);
        const engine::Color c = f < 0.5f ? engine::LerpColor(top, middle, f * 2)
                                         : engine::LerpColor(middle, bottom, f * 2 - 1);
        t->pixels.push_back(Pack(c));
        t->pixels.push_back(Pack(c));
    }
    return engine::Sprite::FromTexture(t);
}

}  // namespace scenes::menuart
