#pragma once
// One frame's drawing as a list of plain copies and fills, recorded before anything is drawn so
// the renderer can leave out what cannot show and keep what did not change.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine::sdl {

// A texture as a drawing refers to it; whoever uploaded it owns it.
struct TextureRef {
    SDL_Texture* texture = nullptr;  // drawn through an SDL renderer
    SDL_Surface* surface = nullptr;  // ...or these pixels, drawn by our own blitter
    uint64_t id = 0;      // unique per upload, so a reused address is never the same texture
    uint64_t maskId = 0;  // equal for textures with the same alpha; 0: unknown
    bool opaque = false;  // every texel fully opaque
};

// A number no upload had before.
uint64_t NewTextureId();

struct DrawCommand {
    enum class Kind : uint8_t { Copy, Fill };
    Kind kind = Kind::Copy;
    SDL_Texture* texture = nullptr;  // Copy only: through an SDL renderer
    SDL_Surface* surface = nullptr;  // ...or into a surface
    uint64_t textureId = 0;          // unique per upload, so a reused address is never the same
    uint64_t maskId = 0;             // equal for textures with the same alpha; 0: unknown
    bool opaque = false;             // every texel fully opaque
    bool hasSource = false;
    bool clipped = false;
    SDL_Rect source{};
    SDL_FRect target{};
    SDL_Rect clip{};
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    // The screen pixels it may change: the target grown to whole pixels, within clip and screen.
    SDL_Rect bounds{};

    bool SameDrawing(const DrawCommand& o) const;
    size_t Hash() const;
};

class DrawList {
public:
    void Clear(SDL_Rect screen);
    void Add(DrawCommand command);

    // Marks what a later drawing hides: everything under the last opaque full-screen drawing
    // (the clear included), and a card under another of the same shape at the same place, as
    // in a pile. `clearHidden` says the background needs no clearing.
    void CullHidden(bool enabled = true);

    const std::vector<DrawCommand>& commands() const { return commands_; }
    const std::vector<bool>& hidden() const { return hidden_; }
    bool clearHidden() const { return clearHidden_; }
    const SDL_Rect& screen() const { return screen_; }
    size_t visibleCount() const;

private:
    std::vector<DrawCommand> commands_;
    std::vector<bool> hidden_;
    bool clearHidden_ = false;
    SDL_Rect screen_{};
};

// Whether two pixel rectangles share a pixel.
inline bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace engine::sdl
