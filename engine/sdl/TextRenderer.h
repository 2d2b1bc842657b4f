#pragma once
// Text drawn through SDL_ttf with DejaVu Sans: a block of lines (split at '\n' and wrapped at
// word boundaries to a width) rendered once and kept in a bounded cache. Plain text is rendered
// white, so its colour and alpha can change every frame (fades) without rendering again; an
// outlined one is rendered in its colours with the rim round it, so it is one picture to draw
// instead of the letters stamped nine times, and only its alpha changes.
#include <SDL.h>
#include <SDL_ttf.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Lettering.h"
#include "engine/sdl/SdlHandles.h"

namespace engine::sdl {

enum class HorizontalAlign { Left, Center, Right };

struct TextBlockKey {
    std::string text;
    int pixelSize = 0;
    bool bold = false;
    int wrapWidth = 0;  // pixels; 0 never wraps
    HorizontalAlign align = HorizontalAlign::Left;
    int outlineEighths = 0;     // the rim's width in eighths of a pixel; 0: no rim
    uint32_t letters = 0, rim = 0;  // with a rim: the colours, 0xAARRGGBB
    bool operator==(const TextBlockKey&) const = default;
};

struct TextBlock {
    SDL_Texture* texture = nullptr;  // white on transparent (or in its colours); owned by the cache
    SDL_Surface* surface = nullptr;  // the same, without a renderer
    int width = 0;
    int height = 0;
    float drawScale = 1;  // above 1 when the size asked for was past kMaxPixelSize
    uint64_t id = 0;      // unique per rendering, so an evicted block is never taken for another
    int padding = 0;      // pixels of rim round the letters on every side
};

// The folders searched for DejaVuSans.ttf and DejaVuSans-Bold.ttf, in order.
using engine::DefaultFontFolders;

class TextRenderer {
public:
    // Without a renderer the blocks are kept as surfaces.
    TextRenderer(SDL_Renderer* renderer, const std::vector<std::string>& fontFolders);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool hasFont() const { return fonts_->regular != nullptr; }
    // The rendered block, or an empty one (no texture) for blank text or when there is no font.
    TextBlock Get(const TextBlockKey& key);
    // Whether `Get` has this block at hand. Else, with a painter thread running, the painter
    // is set to render it, and false says to come back later.
    bool Ready(const TextBlockKey& key);
    // How tall the block lays out, in pixels, without rendering it; nothing without a font.
    std::optional<int> BlockHeight(const TextBlockKey& key);
    size_t cachedCount() const { return lru_.size(); }
    size_t cachedBytes() const { return bytes_; }

    static constexpr size_t kMaxEntries = 256;
    static constexpr size_t kMaxBytes = 32u << 20;
    static constexpr int kMaxPixelSize = 512;

private:
    struct KeyHash {
        size_t operator()(const TextBlockKey& k) const;
    };
    struct Entry {
        TextBlockKey key;
        TexturePtr texture;
        SurfacePtr surface;
        int width, height;
        float drawScale;
        uint64_t id;
        int padding;
        TextBlock block() const {
            return {texture.get(), surface.get(), width, height, drawScale, id, padding};
        }
    };
    // The faces, shared with renderings under way on the painter thread; one block at a time
    // sets their size and style. Closed (null) once this renderer goes.
    struct Fonts {
        std::mutex mutex;  // guards the fonts below (SDL_ttf fonts are not for two threads)
        TTF_Font* regular = nullptr;
        TTF_Font* bold = nullptr;  // nullptr: the regular face drawn with the bold style
    };
    // A block's pixels, rendered on any thread.
    struct Rendered {
        SurfacePtr surface;
        float drawScale = 1;
        int padding = 0;
        std::atomic<bool> done{false};
    };
    static void Render(Fonts& fonts, const TextBlockKey& key, Rendered& into);
    static TTF_Font* FontFor(Fonts& fonts, const TextBlockKey& key);
    static std::vector<std::string> Layout(TTF_Font* font, const TextBlockKey& key);
    static int LinesHeight(TTF_Font* font, size_t lines);
    static SurfacePtr RenderBlock(TTF_Font* font, const TextBlockKey& key);
    TextBlock Keep(const TextBlockKey& key, Rendered& rendered);
    void EvictToFit(size_t incomingBytes);

    SDL_Renderer* renderer_;
    std::shared_ptr<Fonts> fonts_ = std::make_shared<Fonts>();
    bool ttfStarted_ = false;
    std::unordered_map<TextBlockKey, std::shared_ptr<Rendered>, KeyHash> pending_;
    // Blocks that rendered as nothing (blank lines only, say): not tried again every frame.
    std::unordered_set<TextBlockKey, KeyHash> blank_;
    std::list<Entry> lru_;  // most recently used first
    std::unordered_map<TextBlockKey, std::list<Entry>::iterator, KeyHash> index_;
    size_t bytes_ = 0;
};

}  // namespace engine::sdl
