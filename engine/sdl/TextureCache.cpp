/*
 * Turns an engine texture's pixels into a render-format surface, then into an SDL texture when
 * there is a renderer, and remembers the result under the texture's address. Ready may hand the
 * conversion to the painter thread; Get takes a finished conversion or does the work itself, then
 * uploads. The painter's results come back through a shared Converted, whose done flag tells when
 * its other fields may be read.
 */
#include "engine/sdl/TextureCache.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"

namespace engine::sdl {

SurfacePtr SurfaceFromTexture(const Texture& texture) {
    const size_t count = static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height);
    const std::vector<uint32_t>& pixels = texture.Pixels();  // made now if made on first use
    // Too short a buffer is refused here, as SDL_ConvertPixels goes by the size it is given and
    // would read past the end.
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

void TextureCache::Convert(const Texture& texture, Converted& into) {
    into.surface = SurfaceFromTexture(texture);
    if (into.surface) {
        const std::vector<uint32_t>& pixels = texture.Pixels();
        into.opaque = std::all_of(pixels.begin(), pixels.end(),
                                  [](uint32_t p) { return (p & 0xFF) == 0xFF; });
        // Only size and alpha enter the hash, so pictures of one size that differ just in colour
        // share a maskId. The size goes in first, so a 2x8 and a 4x4 picture with the same run of
        // alpha start from different values.
        uint64_t mask = 14695981039346656037ull;
        for (uint64_t v : {uint64_t(texture.width), uint64_t(texture.height)})
            mask = (mask ^ v) * 1099511628211ull;
        for (uint32_t p : pixels) mask = (mask ^ (p & 0xFF)) * 1099511628211ull;
        into.maskId = mask | 1;  // never 0, which means unknown
    }
    // Must stay the last write: the release pairs with the acquire loads of done, so whoever sees
    // true also sees the fields above. It is set after a failure too, with the surface left null.
    into.done.store(true, std::memory_order_release);
}

UploadedTexture TextureCache::Upload(const Texture& texture, Converted& converted) const {
    if (!converted.done.load(std::memory_order_acquire)) Convert(texture, converted);
    UploadedTexture uploaded;
    // Noted before the surface may be moved out below, since SDL_GetError explains a failure only
    // when there was a surface to upload.
    const bool made = converted.surface != nullptr;
    if (converted.surface && renderer_)
        uploaded.texture.reset(SDL_CreateTextureFromSurface(renderer_, converted.surface.get()));
    else
        uploaded.surface = std::move(converted.surface);
    if (!uploaded.valid()) {
        Log::Warning("Texture '" + texture.name + "' couldn't be uploaded: " +
                     (made ? std::string(SDL_GetError()) : "its size or pixels are wrong"));
        return uploaded;
    }
    if (uploaded.texture) {
        SDL_SetTextureBlendMode(uploaded.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(uploaded.texture.get(), SDL_ScaleModeLinear);
    }
    uploaded.opaque = converted.opaque;
    uploaded.id = NewTextureId();
    uploaded.maskId = converted.maskId;
    return uploaded;
}

const UploadedTexture* TextureCache::Get(const std::shared_ptr<const Texture>& texture) {
    if (!texture) return nullptr;
    auto it = entries_.find(texture.get());
    if (it == entries_.end() || it->second.source.expired()) {
        // What the painter converted is taken when it is done; else it is converted here.
        Converted here;
        Converted* converted = &here;
        std::shared_ptr<Converted> kept;
        if (auto p = pending_.find(texture.get()); p != pending_.end()) {
            // A conversion still under way isn't waited for: its entry is dropped and the work
            // done here, while the job goes on with its own share of the Converted.
            if (!p->second.source.expired() &&
                p->second.converted->done.load(std::memory_order_acquire)) {
                kept = p->second.converted;
                converted = kept.get();
            }
            pending_.erase(p);
        }
        // A failed upload is remembered too, so a broken texture warns once, not every frame.
        it = entries_.insert_or_assign(texture.get(), Entry{texture, Upload(*texture, *converted)})
                 .first;
    }
    return it->second.uploaded.valid() ? &it->second.uploaded : nullptr;
}

bool TextureCache::Ready(const std::shared_ptr<const Texture>& texture) {
    if (!texture) return true;
    if (auto it = entries_.find(texture.get());
        it != entries_.end() && !it->second.source.expired())
        return true;
    if (auto p = pending_.find(texture.get()); p != pending_.end()) {
        if (p->second.source.expired())
            pending_.erase(p);
        else
            return p->second.converted->done.load(std::memory_order_acquire);
    }
    // The limit is 131072 pixels: a made 512x256 picture is left to Get, a 512x512 one goes to the
    // painter.
    if (texture->made() && long(texture->width) * texture->height <= kConvertedOnTheSpot)
        return true;
    auto converted = std::make_shared<Converted>();
    // The job keeps the texture and its conversion alive, whatever becomes of this cache.
    if (!Painter::Post([texture, converted] { Convert(*texture, *converted); })) return true;
    pending_[texture.get()] = Pending{texture, converted};
    return false;
}

void TextureCache::PurgeExpired() {
    std::erase_if(entries_, [](const auto& e) { return e.second.source.expired(); });
    std::erase_if(pending_, [](const auto& e) { return e.second.source.expired(); });
}

}  // namespace engine::sdl
