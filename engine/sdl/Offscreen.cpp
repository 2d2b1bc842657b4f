/*
 * Renders an engine's frame into a surface in memory and can write that surface out as a PNG.
 * Render sizes the target from the canvas, makes the scene renderer on first use and draws;
 * SavePng then works on whatever the target holds, so it needs an earlier Render. Failures come
 * back as nullptr or false, with the reason in the optional error string.
 */
#include "engine/sdl/Offscreen.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Engine.h"
#include "engine/sdl/SdlLibraries.h"

namespace engine::sdl {

namespace {
bool Fail(std::string* error, const std::string& what) {
    // SDL keeps just its latest message, so this has to run before another SDL call can replace
    // it.
    if (error) *error = what + ": " + SDL_GetError();
    return false;
}
}  // namespace

OffscreenRenderer::OffscreenRenderer(Color background, SceneRendererOptions options)
    : background_(background), options_(options) {}

bool OffscreenRenderer::MakeTarget(int width, int height, std::string* error) {
    // A frame of the same size reuses the surface and draws over it; a new size replaces it, which
    // ends the life of the pointer Render returned before.
    if (target_ && target_->w == width && target_->h == height) return true;
    target_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kRenderPixelFormat));
    if (!target_) return Fail(error, "the off-screen frame could not be made");
    // The null renderer selects the software blitter. The object outlives size changes, so its
    // caches carry over.
    if (!scene_) scene_ = std::make_unique<SceneRenderer>(nullptr, DefaultFontFolders(), options_);
    return true;
}

const SDL_Surface* OffscreenRenderer::Render(const Engine& engine, std::string* error) {
    const Vector2 size = engine.canvas().screenSize();
    const int width = static_cast<int>(std::lround(size.x));
    const int height = static_cast<int>(std::lround(size.y));
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        if (error)
            *error = "the screen size " + std::to_string(width) + " x " + std::to_string(height) +
                     " cannot be rendered";
        return nullptr;
    }
    if (!MakeTarget(width, height, error)) return nullptr;
    scene_->Draw(engine, background_, target_.get());
    return target_.get();
}

bool OffscreenRenderer::SavePng(const std::string& path, std::string* error) const {
    if (!target_) {
        if (error) *error = "no frame has been rendered";
        return false;
    }
    // Written beside the old file and renamed over it, so a failure never leaves half a picture.
    std::string missing;
    const SdlImageLibrary* image = SdlImageLibrary::Get(&missing);
    if (!image) {
        if (error) *error = "the picture could not be written to " + path + ": " + missing;
        return false;
    }
    // Being in the same folder keeps the rename within one file system.
    const std::string partial = path + ".part";
    if (image->IMG_SavePNG(target_.get(), partial.c_str()) != 0) {
        std::remove(partial.c_str());
        return Fail(error, "the picture could not be written to " + path);
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        if (error)
            *error = "the picture could not be written to " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool SaveScreenshot(const Engine& engine, const std::string& path, std::string* error,
                    Color background) {
    OffscreenRenderer renderer(background);
    // A failed render skips the save, so `error` keeps the first reason.
    return renderer.Render(engine, error) && renderer.SavePng(path, error);
}

}  // namespace engine::sdl
