#pragma once
// The screen canvas: a reference resolution scaled to fit the screen. The scale factor is the
// number of screen pixels per canvas unit; the canvas grows past the reference on the longer
// side so that the reference area always fits. The reference turns with the screen (1080 x 1920
// upright, 1920 x 1080 sideways), so a unit is the same share of the screen's short side either
// way and a control of a given size is as large under the finger in both.
#include <algorithm>

#include "engine/Math.h"

namespace engine {

class Canvas {
public:
    void SetReferenceResolution(Vector2 reference) { reference_ = reference; }
    void SetScreenSize(Vector2 pixels) { screen_ = pixels; }
    // The reference as the screen holds it: its short side across a portrait screen, its long
    // side across a landscape one.
    Vector2 referenceResolution() const {
        const float shortSide = std::min(reference_.x, reference_.y);
        const float longSide = std::max(reference_.x, reference_.y);
        return isPortrait() ? Vector2{shortSide, longSide} : Vector2{longSide, shortSide};
    }
    Vector2 screenSize() const { return screen_; }
    float scaleFactor() const {
        const Vector2 reference = referenceResolution();
        if (reference.x <= 0 || reference.y <= 0) return 1;
        return std::min(screen_.x / reference.x, screen_.y / reference.y);
    }
    // Canvas size in canvas units.
    Vector2 size() const { return screen_ / scaleFactor(); }
    Vector2 ScreenToWorld(Vector2 screen) const { return screen / scaleFactor(); }
    Vector2 WorldToScreen(Vector2 world) const { return world * scaleFactor(); }
    bool isPortrait() const { return screen_.y >= screen_.x; }

private:
    Vector2 reference_{1080, 1920};
    Vector2 screen_{1080, 1920};
};

}  // namespace engine
