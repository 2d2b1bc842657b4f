#pragma once
// Pictures drawn straight into 32-bit ARGB surfaces. SDL's own blitter takes a slow generic path
// for any copy that is tinted, faded or stretched while it blends (several times the cost of a
// plain blend), and the table's effects are all of that: glows growing and fading, outlined
// labels, scaling cards. These do it in one pass: sample (bilinear where stretched), tint,
// blend.
#include <SDL.h>

namespace engine::sdl::blit {

struct Tint {
    Uint8 r = 255, g = 255, b = 255, a = 255;
    bool none() const { return (r & g & b & a) == 255; }
};

// Fills `rect` (within `clip`) with `colour`, blended over what is there unless `blend` is off.
void Fill(SDL_Surface* target, const SDL_Rect& rect, const SDL_Rect& clip, Tint colour,
          bool blend);

// Draws the `source` part of `picture` over `rect` (within `clip`), mirrored by `flip`,
// stretched with bilinear filtering where the sizes differ, its colour times `tint`. Blended
// over what is there (SDL's blend: colour by the picture's alpha, alpha added), or copied when
// `blend` is off. Both surfaces are SDL_PIXELFORMAT_ARGB8888.
void Copy(SDL_Surface* target, const SDL_Surface* picture, const SDL_Rect& source,
          const SDL_Rect& rect, const SDL_Rect& clip, Tint tint, bool blend,
          SDL_RendererFlip flip);

// `picture` stretched to w x h as Copy draws it, in a new surface.
SDL_Surface* Stretched(const SDL_Surface* picture, const SDL_Rect& source, int w, int h);

}  // namespace engine::sdl::blit
