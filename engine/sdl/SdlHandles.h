#pragma once
// Owning pointers for SDL objects, so that every early return frees what it made.
#include <SDL.h>

#include <memory>

namespace engine::sdl {

struct SdlDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;

// The format the engine's textures use: 0xRRGGBBAA in one 32-bit word.
constexpr Uint32 kEnginePixelFormat = SDL_PIXELFORMAT_RGBA8888;
// What the software renderer blends fastest; textures and targets are kept in it.
constexpr Uint32 kRenderPixelFormat = SDL_PIXELFORMAT_ARGB8888;

}  // namespace engine::sdl
