#pragma once
// Reading the theme's pictures in tests: channels of a packed pixel and rough colour classes.
#include <cstdint>

#include "engine/Assets.h"

namespace arttest {

struct Rgba {
    int r, g, b, a;
};

inline Rgba At(const engine::Texture& t, int x, int y) {
    const uint32_t p = t.Pixels()[static_cast<size_t>(y) * t.width + x];
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF),
            static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

// Printed ink as a player would name it.
inline bool IsRedInk(Rgba p) {
    return p.a > 200 && p.r > 150 && p.g < 80 && p.b < 90;
}
inline bool IsBlackInk(Rgba p) {
    return p.a > 200 && p.r < 70 && p.g < 70 && p.b < 80;
}

}  // namespace arttest
