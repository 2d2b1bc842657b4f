#pragma once
// Draws the active scene on an SDL renderer: a depth-first walk of the roots and their children
// (later siblings on top) that skips inactive objects and disabled components. Images, plain
// rectangles, texts and particles are placed by their world rectangles (scale, pivots and
// mirroring included); a rectangle mask clips its subtree.
#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/sdl/SdlHandles.h"
#include "engine/sdl/TextRenderer.h"
#include "engine/sdl/TextureCache.h"

namespace engine {
class Engine;
class GameObject;
class Image;
class Text;
class ParticleSystem;
}  // namespace engine

namespace engine::sdl {

class SceneRenderer {
public:
    SceneRenderer(SDL_Renderer* renderer,
                  const std::vector<std::string>& fontFolders = DefaultFontFolders());

    // Clears the target to `background` and draws the scene at the canvas's screen size.
    void Draw(const Engine& engine, Color background);

private:
    struct Frame {
        float scale = 1;         // screen pixels per canvas unit
        float screenHeight = 0;  // pixels, to turn y-up canvas units into y-down pixels
        SDL_Rect screen{};
    };
    void DrawObject(const GameObject& object, const std::optional<SDL_Rect>& clip);
    void DrawImage(const Image& image);
    void DrawText(const Text& text);
    void DrawParticles(const ParticleSystem& particles);
    void CopyTinted(SDL_Texture* texture, bool opaque, const SDL_Rect* source,
                    const SDL_FRect& target, Color color, SDL_RendererFlip flip);
    SDL_FRect ToScreen(const Rect& world) const;
    SDL_Rect ToScreenPixels(const Rect& world) const;
    bool OnScreen(const SDL_FRect& r) const;

    SDL_Renderer* renderer_;
    TextureCache textures_;
    TextRenderer text_;
    TexturePtr dot_;  // a soft round dot for particles without a sprite
    Frame frame_;
};

}  // namespace engine::sdl
