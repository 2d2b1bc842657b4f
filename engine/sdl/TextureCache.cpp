#include "engine/sdl/TextureCache.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"

namespace engine::sdl {

SurfacePtr SurfaceFromTexture(const Texture& texture) {
    const size_t count = static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height);
    const std::vector<uint32_t>& pixels = texture.Pixels();  // made now if made on first use
    if (texture.width <= 0 || texture.height <= 0 || pixels.size() < count) return nullptr;
    SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, texture.width, texture.height, 32, kRenderPixelFormat));
    if (!surface) return nullptr;
    if (SDL_ConvertPixels(texture.width, texture.height, kEnginePixelFormat, pixels.data(),
                          texture.width * 4, kRenderPixelFormat, surface->pixels,
                          surface->pitch) != 0)
        return nullptr;
    return surface;
}

UploadedTexture TextureCache::Upload(const Texture& texture) const {
    const std::vector<uint32_t>& pixels = texture.Pixels();
    SurfacePtr surface = SurfaceFromTexture(texture);
    UploadedTexture uploaded;
    const bool converted = surface != nullptr;
    if (surface && renderer_)
        uploaded.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    else
        uploaded.surface = std::move(surface);
    if (!uploaded.valid()) {
        Log::Warning("Texture '" + texture.name + "' couldn't be uploaded: " +
                     (converted ? std::string(SDL_GetError()) : "its size or pixels are wrong"));
        return uploaded;
    }
    if (uploaded.texture) {
        SDL_SetTextureBlendMode(uploaded.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(uploaded.texture.get(), SDL_ScaleModeLinear);
    }
    uploaded.opaque = std::all_of(pixels.begin(), pixels.end(),
                                  [](uint32_t p) { return (p & 0xFF) == 0xFF; });
    uploaded.id = NewTextureId();
    uint64_t mask = 14695981039346656037ull;
    for (uint64_t v : {uint64_t(texture.width), uint64_t(texture.height)})
        mask = (mask ^ v) * 1099511628211ull;
    for (uint32_t p : pixels) mask = (mask ^ (p & 0xFF)) * 1099511628211ull;
    uploaded.maskId = mask | 1;  // never 0, which means unknown
    return uploaded;
}

const UploadedTexture* TextureCache::Get(const std::shared_ptr<const Texture>& texture) {
    if (!texture) return nullptr;
    auto it = entries_.find(texture.get());
    if (it == entries_.end() || it->second.source.expired())
        // A failed upload is remembered too, so a broken texture warns once, not every frame.
        it = entries_.insert_or_assign(texture.get(), Entry{texture, Upload(*texture)}).first;
    return it->second.uploaded.valid() ? &it->second.uploaded : nullptr;
}

void TextureCache::PurgeExpired() {
    std::erase_if(entries_, [](const auto& e) { return e.second.source.expired(); });
}

}  // namespace engine::sdl
