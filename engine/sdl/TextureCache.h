#pragma once
// Engine textures uploaded to one SDL renderer, once each. An entry lives as long as its
// texture: a texture that has gone is dropped at the next purge, and a new texture that happens
// to reuse the address of a gone one is never mistaken for it.
#include <SDL.h>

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
    // Frees the uploads of textures nobody holds any more.
    void PurgeExpired();
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<const Texture> source;
        UploadedTexture uploaded;
    };
    UploadedTexture Upload(const Texture& texture) const;

    SDL_Renderer* renderer_;
    std::unordered_map<const Texture*, Entry> entries_;
};

// An SDL surface in the render format holding a copy of an engine texture.
SurfacePtr SurfaceFromTexture(const Texture& texture);

}  // namespace engine::sdl
