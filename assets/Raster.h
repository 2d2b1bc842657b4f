#pragma once
// The small rasteriser behind all procedural art: shapes become coverage masks (anti-aliased by
// distance or by supersampling), masks are painted onto a picture with a colour or a gradient.
// Pictures are kept packed as the engine wants them, so finished art needs no conversion pass.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Math.h"

namespace art {

// Coverage from 0 to 1 per pixel, row 0 at the top.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> a;

    Mask() = default;
    Mask(int w, int h) : width(w), height(h), a(static_cast<size_t>(w) * h, 0.0f) {}
    bool empty() const { return width <= 0 || height <= 0; }
    float at(int x, int y) const { return a[static_cast<size_t>(y) * width + x]; }
    float& at(int x, int y) { return a[static_cast<size_t>(y) * width + x]; }
};

// Coverage of a signed distance (pixels, negative inside): a one-pixel ramp across the edge.
inline float EdgeCoverage(float distance) {
    return engine::Clamp01(0.5f - distance);
}

// Rasterises `distance(x, y)` (pixel centres at +0.5) into a mask.
template <class Distance>
Mask FromDistance(int width, int height, Distance distance) {
    Mask m(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) m.at(x, y) = EdgeCoverage(distance(x + 0.5f, y + 0.5f));
    return m;
}

// Rasterises an inside test: one sample per pixel, then 6 x 6 samples where a pixel's
// neighbours disagree, which is only along the edges. Shapes must be wider than a pixel.
template <class Inside>
Mask Supersample(int width, int height, Inside inside) {
    constexpr int kSteps = 6;
    Mask centres(width + 2, height + 2);  // a clear border so edge pixels find their outside
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            centres.at(x + 1, y + 1) = inside(x + 0.5f, y + 0.5f) ? 1.0f : 0.0f;
    Mask m(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float c = centres.at(x + 1, y + 1);
            bool edge = false;
            for (int dy = 0; dy <= 2 && !edge; ++dy)
                for (int dx = 0; dx <= 2; ++dx)
                    if (centres.at(x + dx, y + dy) != c) edge = true;
            if (!edge) {
                m.at(x, y) = c;
                continue;
            }
            int hits = 0;
            for (int sy = 0; sy < kSteps; ++sy)
                for (int sx = 0; sx < kSteps; ++sx)
                    hits += inside(x + (sx + 0.5f) / kSteps, y + (sy + 0.5f) / kSteps) ? 1 : 0;
            m.at(x, y) = static_cast<float>(hits) / (kSteps * kSteps);
        }
    return m;
}

// A soft blur (two box passes each way); grows the mask by `radius` on every side.
Mask Blur(const Mask& mask, int radius);
// A mask grown by `radius` pixels all round (a round dilation, anti-aliased at its edge), in a
// mask `radius + 1` pixels larger on every side: the base of outlines around letters.
Mask Grow(const Mask& mask, int radius);
// Turned half a turn, for the upside-down half of a card.
Mask Rotated180(const Mask& mask);
// Mirrored left to right.
Mask Mirrored(const Mask& mask);
// Resampled to a new size by averaging the source pixels each target pixel covers.
Mask Resized(const Mask& mask, int width, int height);
// The smallest rectangle holding every covered pixel (the whole mask when none is).
Mask Trimmed(const Mask& mask);
// The same mask inside a border of `margin` empty pixels.
Mask Padded(const Mask& mask, int margin);

// Paints give the colour of each row: a flat colour, or a vertical gradient between two rows.
struct Solid {
    engine::Color c;
    engine::Color operator()(int) const { return c; }
};
struct VerticalGradient {
    engine::Color top, bottom;
    float y0, y1;  // rows where the gradient starts and ends (clamped outside)
    engine::Color operator()(int y) const {
        return engine::LerpColor(top, bottom, (static_cast<float>(y) + 0.5f - y0) / (y1 - y0));
    }
};

inline uint32_t Pack(engine::Color c) {
    auto byte = [](float v) { return static_cast<uint32_t>(engine::Clamp01(v) * 255.0f + 0.5f); };
    return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}

inline engine::Color Unpack(uint32_t p) {
    constexpr float k = 1.0f / 255.0f;
    return {static_cast<float>(p >> 24) * k, static_cast<float>((p >> 16) & 0xFF) * k,
            static_cast<float>((p >> 8) & 0xFF) * k, static_cast<float>(p & 0xFF) * k};
}

// Straight-alpha "over" of the packed colour `c` at opacity `sa` (0 to 255) on `under`.
inline uint32_t Over(uint32_t under, uint32_t c, uint32_t sa) {
    const uint32_t da = under & 0xFF;
    if (sa == 0) return under;
    if (sa == 255 || da == 0) return (c & 0xFFFFFF00u) | sa;
    auto channel = [](uint32_t p, int shift) { return (p >> shift) & 0xFF; };
    if (da == 255) {
        // Painting on something opaque, as most of a card is: a plain mix.
        uint32_t out = 0xFF;
        for (int shift : {24, 16, 8})
            out |= (channel(under, shift) * (255 - sa) + channel(c, shift) * sa + 127) / 255
                   << shift;
        return out;
    }
    const uint32_t rest = da * (255 - sa) / 255;  // what shows of the pixel below
    const uint32_t oa = sa + rest;
    uint32_t out = oa;
    for (int shift : {24, 16, 8})
        out |= (channel(c, shift) * sa + channel(under, shift) * rest + oa / 2) / oa << shift;
    return out;
}

// A picture being painted; `Finish` hands it to the engine. Copies copy the pixels, so one
// painted base can be shared by many pictures.
class Canvas {
public:
    Canvas(int width, int height, engine::Color fill = engine::Color::Clear());

    int width() const { return texture_.width; }
    int height() const { return texture_.height; }
    uint32_t& at(int x, int y) { return texture_.pixels[static_cast<size_t>(y) * width() + x]; }
    uint32_t at(int x, int y) const {
        return texture_.pixels[static_cast<size_t>(y) * width() + x];
    }

    // Paints `mask` with its top-left corner at (left, top); `paint(y)` takes canvas rows.
    template <class Paint>
    void Draw(const Mask& mask, int left, int top, Paint paint) {
        const int x0 = std::max(0, -left), y0 = std::max(0, -top);
        const int x1 = std::min(mask.width, width() - left);
        const int y1 = std::min(mask.height, height() - top);
        for (int y = y0; y < y1; ++y) {
            const uint32_t color = Pack(paint(top + y));
            const float alpha = static_cast<float>(color & 0xFF);
            const float* row = &mask.a[static_cast<size_t>(y) * mask.width];
            uint32_t* out = &at(left, top + y);
            for (int x = x0; x < x1; ++x) {
                if (row[x] <= 0) continue;
                if ((out[x] & 0xFF) != 0xFF) clearTouched_ = true;
                out[x] = Over(out[x], color, static_cast<uint32_t>(row[x] * alpha + 0.5f));
            }
        }
    }
    // Sets every pixel from `colorAt(x, y)`, for full-picture fills such as felt or patterns.
    template <class ColorAt>
    void Shade(ColorAt colorAt) {
        uint32_t alphas = 0xFF;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) alphas &= at(x, y) = Pack(colorAt(x, y));
        clearTouched_ = (alphas & 0xFF) != 0xFF;
    }
    // Lays another picture over this one with its top-left corner at (left, top).
    void Place(const Canvas& picture, int left, int top);
    // Multiplies every pixel's alpha by the mask (same size), e.g. to cut rounded corners.
    void Clip(const Mask& mask);

    // Gives clear pixels the colour of their neighbours. Linear filtering mixes a pixel with
    // its neighbours even where they are clear; clear black pixels would darken every soft edge
    // of scaled art. `Finish` does it when anything clear was painted since the last time.
    void BleedIntoClear();

    std::shared_ptr<const engine::Sprite> Finish(std::string name) &&;

private:
    engine::Texture texture_;
    bool clearTouched_ = true;
};

// Paints `mask` centred on (cx, cy).
template <class Paint>
void DrawCentred(Canvas& canvas, const Mask& mask, float cx, float cy, Paint paint) {
    canvas.Draw(mask, static_cast<int>(std::lround(cx - mask.width * 0.5f)),
                static_cast<int>(std::lround(cy - mask.height * 0.5f)), paint);
}

}  // namespace art
