#pragma once
// Engine textures uploaded to one SDL renderer, once each. An entry lives as long as its
// texture: a texture that has gone is dropped at the next purge, and a new texture that happens
// to reuse the address of a gone one is never mistaken for it.
#include <SDL.h>

#include <atomic>
#include <memory>
#include <unordered_map>

#include "engine/Assets.h"
#include "engine/sdl/DrawList.h"
#include "engine/sdl/SdlHandles.h"

namespace engine::sdl {

struct UploadedTexture {
    TexturePtr texture;  // with an SDL renderer
    SurfacePtr surface;  // without one: the pixels our blitter draws
    // Every pixel fully opaque: drawn untinted in alpha, it can be copied without blending,
    // which the software renderer does several times faster.
    bool opaque = false;
    uint64_t id = 0;
    uint64_t maskId = 0;  // a hash of the alpha channel and the size
    TextureRef ref() const { return {texture.get(), surface.get(), id, maskId, opaque}; }
    bool valid() const { return texture || surface; }
};

class TextureCache {
public:
    // Without a renderer the textures are kept as surfaces in the render format.
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}

    // The upload, or nullptr when the texture is empty or cannot be uploaded.
    const UploadedTexture* Get(const std::shared_ptr<const Texture>& texture);
    // Whether `Get` can have this texture without stopping the frame for long: uploaded
    // already, small and painted, or made ready by the painter thread. Else, with a painter
    // running, the painter is set to paint and convert it, and false says to come back later.
    bool Ready(const std::shared_ptr<const Texture>& texture);
    // Frees the uploads of textures nobody holds any more.
    void PurgeExpired();
    size_t size() const { return entries_.size(); }

    // Pictures of at most this many pixels are converted on the spot.
    static constexpr long kConvertedOnTheSpot = 1 << 17;

private:
    struct Entry {
        std::weak_ptr<const Texture> source;
        UploadedTexture uploaded;
    };
    // The render-format pixels and what they say, made on any thread.
    struct Converted {
        SurfacePtr surface;
        bool opaque = false;
        uint64_t maskId = 0;
        std::atomic<bool> done{false};
    };
    struct Pending {
        std::weak_ptr<const Texture> source;
        std::shared_ptr<Converted> converted;
    };
    static void Convert(const Texture& texture, Converted& into);
    UploadedTexture Upload(const Texture& texture, Converted& converted) const;

    SDL_Renderer* renderer_;
    std::unordered_map<const Texture*, Entry> entries_;
    std::unordered_map<const Texture*, Pending> pending_;  // on the painter
};

// An SDL surface in the render format holding a copy of an engine texture.
SurfacePtr SurfaceFromTexture(const Texture& texture);

}  // namespace engine::sdl
