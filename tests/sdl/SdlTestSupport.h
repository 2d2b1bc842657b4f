#pragma once
// Shared by the SDL backend tests: a small demo scene with known positions, and pixel reading.
#include <SDL.h>

#include <cstdint>
#include <memory>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/Text.h"

namespace sdltest {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

Rgba PixelAt(const SDL_Surface* surface, int x, int y);
bool IsNear(Rgba pixel, Rgba expected, int tolerance = 8);
// Pixels inside `area` (clipped to the surface) that differ from `background` by more than
// the tolerance.
int CountDifferent(const SDL_Surface* surface, SDL_Rect area, Rgba background, int tolerance = 24);

// A texture whose left half is `left` and right half `right`.
std::shared_ptr<engine::Texture> TwoTone(int width, int height, uint32_t left, uint32_t right);

// Places an object by its lower-left corner on the canvas (pivot and anchors at the lower left).
engine::GameObject* PlaceAt(const char* name, engine::Rect canvasRect,
                            engine::GameObject* parent = nullptr);
engine::Image* AddBox(const char* name, engine::Rect canvasRect, engine::Color color,
                      engine::GameObject* parent = nullptr);

// Canvas layout of the demo scene (reference 1080 x 1920, lower-left origin).
struct DemoScene {
    engine::Image* table;        // full-screen backdrop
    engine::Image* red;          // plain red box at (100, 200), 200 x 100
    engine::Text* title;         // bold title along the top
    engine::GameObject* window;  // masked panel at (240, 800), 600 x 300
    engine::Image* spill;        // blue child of the panel, half of it past the panel's right edge
    engine::Image* card;         // two-tone sprite, mirrored
    engine::Image* meter;        // plain box, half filled
    engine::Text* lines;         // two lines, left aligned
    engine::ParticleSystem* sparks;
};
DemoScene BuildDemoScene();

}  // namespace sdltest
