#pragma once
// Per-pixel helpers for printed patterns and felt: anti-aliased lines from distances, a cheap
// angle, and integer-hash noise that gives the same grain on every machine.
#include <cmath>
#include <cstdint>

#include "engine/Math.h"

namespace art {

// Floor and rounding without a library call (the default target has no rounding instruction);
// exact for the pixel-sized values art works with.
inline float Floor(float v) {
    const float t = static_cast<float>(static_cast<int>(v));
    return t > v ? t - 1 : t;
}
inline float Round(float v) {
    return Floor(v + 0.5f);
}

// Coverage of a line `halfWidth` pixels either side of distance 0.
inline float LineCoverage(float distance, float halfWidth) {
    return engine::Clamp01(halfWidth + 0.5f - std::abs(distance));
}

// Distance from `v` to the nearest multiple of `period`.
inline float DistanceToGrid(float v, float period) {
    return std::abs(v - period * Round(v / period));
}

// atan2 to within a few thousandths of a radian, several times faster than the library's.
inline float FastAtan2(float y, float x) {
    constexpr float kPi = 3.14159265f;
    const float ax = std::abs(x), ay = std::abs(y);
    const float big = std::max(ax, ay);
    if (big == 0) return 0;
    const float a = std::min(ax, ay) / big;
    const float s = a * a;
    float r = ((-0.0464964749f * s + 0.15931422f) * s - 0.327622764f) * s * a + a;
    if (ay > ax) r = kPi / 2 - r;
    if (x < 0) r = kPi - r;
    return y < 0 ? -r : r;
}

// A well-mixed 32-bit hash of a grid point and a seed.
inline uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// Noise in [-1, 1] from a grid point's hash.
inline float SignedNoise(int x, int y, uint32_t seed) {
    return static_cast<float>(Hash(x, y, seed) >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

inline engine::Color Mix(engine::Color a, engine::Color b, float t) {
    return engine::LerpColor(a, b, t);
}

}  // namespace art
