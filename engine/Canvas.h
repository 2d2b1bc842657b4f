#pragma once
// The screen canvas: a reference resolution scaled to fit the screen. The scale factor is the
// number of screen pixels per canvas unit; the canvas grows past the reference on the longer
// side so that the reference area always fits.
#include <algorithm>

#include "engine/Math.h"

namespace engine {

class Canvas {
public:
    void SetReferenceResolution(Vector2 reference) { reference_ = reference; }
    void SetScreenSize(Vector2 pixels) { screen_ = pixels; }
    Vector2 referenceResolution() const { return reference_; }
    Vector2 screenSize() const { return screen_; }
    float scaleFactor() const {
        if (reference_.x <= 0 || reference_.y <= 0) return 1;
        return std::min(screen_.x / reference_.x, screen_.y / reference_.y);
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
