#pragma once
// Frames rendered into memory by the scene renderer's own blitter: screenshots, pixel tests,
// render benchmarks. Needs no display, no window and no started video system, so it also serves an
// engine running on the headless backend.
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/sdl/SceneRenderer.h"
#include "engine/sdl/SdlHandles.h"

namespace engine {
class Engine;
}

namespace engine::sdl {

class OffscreenRenderer {
public:
    explicit OffscreenRenderer(Color background = Color::Black(),
                               SceneRendererOptions options = {});
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    // Draws one frame at the engine's current screen size; the surface stays valid until the
    // next call. Nullptr (and the reason) when the target cannot be made.
    const SDL_Surface* Render(const Engine& engine, std::string* error);
    // What the last frame took (nullptr before the first).
    const SceneRenderer* scene() const { return scene_.get(); }
    // Writes the last rendered frame as a PNG.
    bool SavePng(const std::string& path, std::string* error) const;

private:
    bool MakeTarget(int width, int height, std::string* error);

    Color background_;
    SceneRendererOptions options_;
    SurfacePtr target_;
    std::unique_ptr<SceneRenderer> scene_;
};

// Renders one frame of the engine at its current screen size and writes it as a PNG.
bool SaveScreenshot(const Engine& engine, const std::string& path, std::string* error,
                    Color background = Color::Black());

}  // namespace engine::sdl
