#pragma once
// Draws the active scene on an SDL renderer: a depth-first walk of the roots and their children
// (later siblings on top) that skips inactive objects and disabled components. Images, plain
// rectangles, texts and particles are placed by their world rectangles (scale, pivots and
// mirroring included); a rectangle mask clips its subtree.
//
// A frame is first recorded as a list of copies and fills. What a later opaque drawing hides is
// left out, and what did not change since the frame before (the felt, the slots, the piles at
// rest, the labels...) is composed once into a screen-sized layer, copied in one piece each
// frame and composed again only where it changes. The pixels are those of drawing everything in
// order: a drawing joins the layer only when nothing that changes lies under it.
//
// In a window, what a frame lacks (a picture to paint or convert, a text to render, a big
// stretch to scale) is made on the painter thread while the window keeps the frame before.
//
// Without an SDL renderer (the software case: off-screen frames and the software window) it
// draws into a surface with our own blitter, which tints, fades and stretches in one pass where
// SDL's takes a slow path, and says which areas changed since the frame before, so a window
// need present only those.
#include <SDL.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Math.h"
#include "engine/sdl/DrawList.h"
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

struct SceneRendererOptions {
    bool cullHidden = true;   // leave out what a later drawing hides
    bool staticLayer = true;  // compose what did not change into one layer
    bool prescale = true;     // keep large stretched opaque pictures scaled (surfaces only)
    // A window's frame that would show pictures not painted yet hands them to the painter
    // thread and keeps the last frame on screen, a few frames at most, rather than stopping to
    // paint them: a screen or popup then appears once its art is ready.
    bool waitForPainter = false;
};

class SceneRenderer {
public:
    // With no renderer, every frame is drawn into the surface given to Draw.
    SceneRenderer(SDL_Renderer* renderer,
                  const std::vector<std::string>& fontFolders = DefaultFontFolders(),
                  SceneRendererOptions options = {});

    // Clears the target to `background` and draws the scene at the canvas's screen size; into
    // `target` (32-bit, ARGB or XRGB) when there is no renderer. False when the frame was left
    // undrawn for the painter (the last one drawn stays the one to show).
    bool Draw(const Engine& engine, Color background, SDL_Surface* target = nullptr);
    // Where the last frame drawn into a surface differs from the one before: the whole screen
    // after a change of surface, size or background. Empty when nothing changed.
    const std::vector<SDL_Rect>& changed() const { return changed_; }

    struct Stats {
        size_t recorded = 0;    // drawings of the last frame
        size_t drawn = 0;       // ...of them drawn by hand this frame
        size_t layered = 0;     // ...of them in the layer
        bool composed = false;  // the layer was composed this frame
        long compositions = 0;  // since the start
        long inPart = 0;        // ...of them only where drawings came or went
    };
    const Stats& stats() const { return stats_; }

private:
    struct Frame {
        float scale = 1;         // screen pixels per canvas unit
        float screenHeight = 0;  // pixels, to turn y-up canvas units into y-down pixels
        SDL_Rect screen{};
    };
    struct SurfaceAhead {  // made on the painter thread, or here
        SurfacePtr surface;
        std::atomic<bool> done{false};
    };
    // Made by `make` on the painter thread when `onPainter` and one runs, else at once.
    static std::shared_ptr<SurfaceAhead> MadeAhead(std::function<SurfacePtr()> make,
                                                   bool onPainter);
    struct Layer {
        TexturePtr texture;
        SurfacePtr surface;
        int width = 0, height = 0;
        Color background;
        std::vector<DrawCommand> commands;  // composed in it, in order
    };
    void Record(const GameObject& object, const std::optional<SDL_Rect>& clip);
    void RecordImage(const Image& image, const std::optional<SDL_Rect>& clip);
    void RecordText(const Text& text, const std::optional<SDL_Rect>& clip);
    void RecordParticles(const ParticleSystem& particles, const std::optional<SDL_Rect>& clip);
    void RecordCopy(const TextureRef& texture, const SDL_Rect* source,
                    const SDL_FRect& target, Color color, SDL_RendererFlip flip,
                    const std::optional<SDL_Rect>& clip);
    void Execute(const DrawCommand& command);
    void ExecuteOnSurface(const DrawCommand& command);
    // A large opaque picture stretched as it is drawn, scaled once, then copied instead of
    // filtered again every frame. Nullptr where that would change pixels.
    SDL_Surface* Prescaled(const DrawCommand& command);
    void ClearTo(Color background);
    void CopyLayer();
    // The areas where this frame's visible drawings differ from the last frame's.
    void FindChanges(const std::vector<size_t>& hashes, Color background);

    // Which of this frame's visible drawings the layer holds; false when it cannot serve.
    bool MatchLayer(std::vector<bool>& inLayer) const;
    // The drawings that were in the frame before and lie on nothing that changed.
    void ChooseLayer(std::vector<bool>& inLayer) const;
    bool Compose(const std::vector<bool>& inLayer, Color background);
    // Where the layer of these drawings differs from the one there; false when that is over
    // half the screen.
    bool ChangedAreas(const std::vector<bool>& chosen, std::vector<SDL_Rect>& areas) const;
    // The screen area that could join the layer but is drawn by hand.
    long LayerGain(const std::vector<bool>& chosen, const std::vector<bool>& inLayer) const;

    // Hands the pictures of the scene's objects not shown yet (hidden screens, popups) to the
    // painter thread, when the scene is new and now and then after.
    void PaintAhead(const Engine& engine);

    // True when this picture is left for the painter and the frame will not be drawn.
    bool LeftForPainter(const std::shared_ptr<const Texture>& texture);
    // True when the frame waits for what `ready` says is not ready (and sets going).
    bool Waits(const std::function<bool()>& ready);

    SDL_FRect ToScreen(const Rect& world) const;
    SDL_Rect ToScreenPixels(const Rect& world) const;
    bool OnScreen(const SDL_FRect& r) const;

    SDL_Renderer* renderer_;  // nullptr: drawn into surfaces
    SceneRendererOptions options_;
    bool targetsSupported_ = false;
    SDL_Surface* target_ = nullptr;     // this frame's, without a renderer
    SDL_Surface* drawingOn_ = nullptr;  // the target or the layer being composed
    TextureCache textures_;
    TextRenderer text_;
    UploadedTexture dot_;  // a soft round dot for particles without a sprite
    Frame frame_;
    DrawList list_;
    std::unordered_multiset<size_t> previous_;  // the drawings of the frame before, hashed
    struct Shown {
        size_t hash;
        SDL_Rect bounds;
    };
    std::vector<Shown> shown_;  // ...in order, with where they lay
    struct {
        SDL_Surface* surface = nullptr;
        int width = 0, height = 0;
        Color background;
    } shownOn_;
    std::vector<SDL_Rect> changed_;
    Layer layer_;
    // The layer's surface for a new screen size, made on the painter: the first touch of that
    // much memory costs a frame's worth of time.
    std::shared_ptr<SurfaceAhead> layerAhead_;
    int layerAheadWidth_ = 0, layerAheadHeight_ = 0;
    // The surface for a layer of this frame's size, or nullptr while the painter makes it.
    SurfacePtr NewLayerSurface();
    struct Stretch {
        uint64_t textureId = 0;
        SDL_Rect source{};
        int width = 0, height = 0;
        bool operator==(const Stretch& o) const {
            return textureId == o.textureId && SDL_RectEquals(&source, &o.source) &&
                   width == o.width && height == o.height;
        }
    };
    struct Scaled {
        Stretch stretch;
        std::shared_ptr<SurfaceAhead> made;
    };
    std::optional<Stretch> StretchOf(const DrawCommand& c) const;
    Scaled* FindScaled(const Stretch& stretch);
    Scaled* StartScaling(const DrawCommand& c, const Stretch& stretch);
    // Starts scaling the frame's big stretches that stay; on a new screen, waits for them.
    void PrepareStretches(bool newScreen);
    std::vector<Scaled> scaled_;  // the most recently used first
    std::vector<Stretch> stretched_;  // the frame before's
    const void* drawnScene_ = nullptr;  // the scene of the last frame drawn
    std::optional<SDL_Rect> appliedClip_;
    std::optional<SDL_Rect> area_;  // the part of the layer composed again, on surfaces
    bool clipApplied_ = false;
    Stats stats_;
    const void* aheadScene_ = nullptr;
    int framesToAhead_ = 0;
    // This frame waits for the painter, and how many frames in a row did.
    bool waiting_ = false;
    int framesWaited_ = 0;
};

}  // namespace engine::sdl
