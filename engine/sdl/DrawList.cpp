#include "engine/sdl/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace engine::sdl {

namespace {

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool SameRect(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// FNV-1a in 64 bits everywhere; a 32-bit size_t (the browser build) keeps the low half.
uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ull; }

uint32_t Bits(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Opaque over the whole screen: nothing drawn before it can show. The software renderer
// truncates a target to whole pixels, which can only move an edge by less than a pixel inward;
// a target reaching past the screen on both sides still covers it.
bool CoversScreen(const DrawCommand& c, const SDL_Rect& screen) {
    if (c.a != 255 || c.blend != SDL_BLENDMODE_NONE) return false;
    if (c.kind == DrawCommand::Kind::Copy && !c.opaque) return false;
    if (c.clipped && !(c.clip.x <= 0 && c.clip.y <= 0 && c.clip.x + c.clip.w >= screen.w &&
                       c.clip.y + c.clip.h >= screen.h))
        return false;
    return c.target.x <= 0 && c.target.y <= 0 && c.target.x + c.target.w >= screen.w &&
           c.target.y + c.target.h >= screen.h;
}

// Where a picture sits: two drawings with the same key land on the same pixels.
struct PlaceKey {
    SDL_FRect target;
    SDL_Rect source, clip;
    bool clipped;
    SDL_RendererFlip flip;
    bool operator==(const PlaceKey& o) const {
        return SameRect(target, o.target) && SameRect(source, o.source) && clipped == o.clipped &&
               (!clipped || SameRect(clip, o.clip)) && flip == o.flip;
    }
};

struct PlaceHash {
    size_t operator()(const PlaceKey& k) const {
        uint64_t h = 14695981039346656037ull;
        for (float f : {k.target.x, k.target.y, k.target.w, k.target.h}) h = Mix(h, Bits(f));
        for (int v : {k.source.x, k.source.y, k.source.w, k.source.h})
            h = Mix(h, static_cast<uint64_t>(v));
        return static_cast<size_t>(h);
    }
};

}  // namespace

uint64_t NewTextureId() {
    static uint64_t last = 0;  // uploads happen on the render thread only
    return ++last;
}

bool DrawCommand::SameDrawing(const DrawCommand& o) const {
    return kind == o.kind && texture == o.texture && surface == o.surface && textureId == o.textureId &&
           hasSource == o.hasSource && (!hasSource || SameRect(source, o.source)) &&
           SameRect(target, o.target) && clipped == o.clipped &&
           (!clipped || SameRect(clip, o.clip)) && r == o.r && g == o.g && b == o.b && a == o.a &&
           blend == o.blend && flip == o.flip;
}

size_t DrawCommand::Hash() const {
    uint64_t h = 14695981039346656037ull;
    h = Mix(h, static_cast<uint64_t>(kind));
    h = Mix(h, textureId);
    for (float f : {target.x, target.y, target.w, target.h}) h = Mix(h, Bits(f));
    if (hasSource)
        for (int v : {source.x, source.y, source.w, source.h}) h = Mix(h, static_cast<uint64_t>(v));
    if (clipped)
        for (int v : {clip.x, clip.y, clip.w, clip.h}) h = Mix(h, static_cast<uint64_t>(v));
    h = Mix(h, (uint64_t{r} << 24) | (uint64_t{g} << 16) | (uint64_t{b} << 8) | a);
    h = Mix(h, (static_cast<uint64_t>(blend) << 8) | static_cast<uint64_t>(flip));
    return static_cast<size_t>(h);
}

void DrawList::Clear(SDL_Rect screen) {
    commands_.clear();
    hidden_.clear();
    clearHidden_ = false;
    screen_ = screen;
}

void DrawList::Add(DrawCommand c) {
    const int left = static_cast<int>(std::floor(c.target.x));
    const int top = static_cast<int>(std::floor(c.target.y));
    SDL_Rect grown{left, top, static_cast<int>(std::ceil(c.target.x + c.target.w)) - left,
                   static_cast<int>(std::ceil(c.target.y + c.target.h)) - top};
    SDL_Rect within{};
    const SDL_Rect& area = c.clipped ? c.clip : screen_;
    if (!SDL_IntersectRect(&grown, &area, &within)) return;  // nothing of it can show
    if (c.clipped && !SDL_IntersectRect(&within, &screen_, &within)) return;
    c.bounds = within;
    commands_.push_back(c);
}

void DrawList::CullHidden(bool enabled) {
    const size_t n = commands_.size();
    hidden_.assign(n, false);
    clearHidden_ = false;
    if (!enabled) return;
    size_t first = 0;
    for (size_t i = n; i-- > 0;) {
        if (CoversScreen(commands_[i], screen_)) {
            std::fill(hidden_.begin(), hidden_.begin() + static_cast<std::ptrdiff_t>(i), true);
            clearHidden_ = true;
            first = i;
            break;
        }
    }
    // A picture under one of the same shape at the same place shows only through the upper
    // one's soft edge: a pile draws its top card. (Its edge pixels lose the faint build-up of
    // the cards below.)
    std::unordered_map<PlaceKey, size_t, PlaceHash> above;
    for (size_t i = n; i-- > first;) {
        const DrawCommand& c = commands_[i];
        if (c.kind != DrawCommand::Kind::Copy || c.maskId == 0) continue;
        PlaceKey key{c.target, c.source, c.clipped ? c.clip : SDL_Rect{}, c.clipped, c.flip};
        auto it = above.find(key);
        if (it != above.end()) {
            const DrawCommand& upper = commands_[it->second];
            if (upper.maskId == c.maskId && upper.a == 255) {
                hidden_[i] = true;
                continue;
            }
        }
        above.insert_or_assign(key, i);
    }
}

size_t DrawList::visibleCount() const {
    return static_cast<size_t>(std::count(hidden_.begin(), hidden_.end(), false));
}

}  // namespace engine::sdl
