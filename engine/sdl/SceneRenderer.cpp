#include "engine/sdl/SceneRenderer.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/Text.h"

namespace engine::sdl {

namespace {

Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255));
}

Color Tinted(Color c, Color tint) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
}

SDL_RendererFlip FlipOf(Vector2 scale) {
    int flip = SDL_FLIP_NONE;
    if (scale.x < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (scale.y < 0) flip |= SDL_FLIP_VERTICAL;
    return static_cast<SDL_RendererFlip>(flip);
}

// The sprite's part of its texture; sprite rectangles count rows from the top, as textures do.
std::optional<SDL_Rect> SpriteSource(const Sprite& sprite) {
    const Texture& t = *sprite.texture;
    SDL_Rect r{static_cast<int>(std::lround(sprite.rect.x)),
               static_cast<int>(std::lround(sprite.rect.y)),
               static_cast<int>(std::lround(sprite.rect.width)),
               static_cast<int>(std::lround(sprite.rect.height))};
    SDL_Rect whole{0, 0, t.width, t.height}, inside;
    if (!SDL_IntersectRect(&r, &whole, &inside)) return std::nullopt;
    return inside;
}

// Shrinks the rectangle to the sprite's shape, keeping the pivot's side in place.
Rect FitAspect(Rect r, float spriteRatio, Vector2 pivot, SDL_RendererFlip flip) {
    const float px = flip & SDL_FLIP_HORIZONTAL ? 1 - pivot.x : pivot.x;
    const float py = flip & SDL_FLIP_VERTICAL ? 1 - pivot.y : pivot.y;
    if (spriteRatio > r.width / r.height) {
        float h = r.width / spriteRatio;
        r.y += (r.height - h) * py;
        r.height = h;
    } else {
        float w = r.height * spriteRatio;
        r.x += (r.width - w) * px;
        r.width = w;
    }
    return r;
}

TexturePtr MakeSoftDot(SDL_Renderer* renderer) {
    constexpr int kSize = 64;
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, kRenderPixelFormat));
    if (!s) return nullptr;
    for (int y = 0; y < kSize; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < kSize; ++x) {
            float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
            float edge = Clamp01(1 - std::sqrt(dx * dx + dy * dy));
            row[x] = SDL_MapRGBA(s->format, 255, 255, 255, Channel(edge * edge * (3 - 2 * edge)));
        }
    }
    TexturePtr t(SDL_CreateTextureFromSurface(renderer, s.get()));
    if (t) {
        SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeLinear);
    }
    return t;
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, const std::vector<std::string>& fontFolders)
    : renderer_(renderer),
      textures_(renderer),
      text_(renderer, fontFolders),
      dot_(MakeSoftDot(renderer)) {}

void SceneRenderer::Draw(const Engine& engine, Color background) {
    const Canvas& canvas = engine.canvas();
    frame_.scale = canvas.scaleFactor();
    frame_.screenHeight = canvas.screenSize().y;
    frame_.screen = {0, 0, static_cast<int>(std::lround(canvas.screenSize().x)),
                     static_cast<int>(std::lround(canvas.screenSize().y))};
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Channel(background.r), Channel(background.g),
                           Channel(background.b), Channel(background.a));
    SDL_RenderClear(renderer_);
    for (const auto& root : engine.activeScene().roots()) DrawObject(*root, std::nullopt);
    SDL_RenderSetClipRect(renderer_, nullptr);
    textures_.PurgeExpired();
}

void SceneRenderer::DrawObject(const GameObject& object, const std::optional<SDL_Rect>& clip) {
    if (!object.activeSelf()) return;
    std::optional<SDL_Rect> inner = clip;
    if (const auto* mask = object.GetComponent<RectMask>(); mask && mask->enabled()) {
        SDL_Rect own = ToScreenPixels(object.rectTransform().WorldRect()), both;
        const SDL_Rect& outer = clip ? *clip : frame_.screen;
        if (!SDL_IntersectRect(&own, &outer, &both)) return;  // nothing of it can show
        inner = both;
    }
    SDL_RenderSetClipRect(renderer_, inner ? &*inner : nullptr);
    for (const auto& c : object.components()) {
        if (!c->enabled()) continue;
        if (const auto* image = dynamic_cast<const Image*>(c.get())) {
            DrawImage(*image);
        } else if (const auto* text = dynamic_cast<const Text*>(c.get())) {
            DrawText(*text);
        } else if (const auto* particles = dynamic_cast<const ParticleSystem*>(c.get())) {
            DrawParticles(*particles);
        }
    }
    // Every object sets its own clip first, so siblings after this subtree get theirs back.
    for (const auto& child : object.children()) DrawObject(*child, inner);
}

void SceneRenderer::DrawImage(const Image& image) {
    const RectTransform& rt = image.rectTransform();
    const Color color = Tinted(image.color, image.tint);
    Rect world = rt.WorldRect();
    if (color.a <= 0 || world.width <= 0 || world.height <= 0 || image.fillAmount <= 0) return;
    const SDL_RendererFlip flip = FlipOf(rt.lossyScale());
    const UploadedTexture* texture = nullptr;
    SDL_Rect source{};
    if (image.sprite && image.sprite->texture) {
        texture = textures_.Get(image.sprite->texture);
        std::optional<SDL_Rect> part = SpriteSource(*image.sprite);
        if (!texture || !part) return;  // a broken picture draws nothing rather than a block
        source = *part;
        if (image.preserveAspect)
            world = FitAspect(world, static_cast<float>(source.w) / source.h, rt.pivot, flip);
    }
    const float fill = Clamp01(image.fillAmount);
    if (fill < 1) {
        // The fill runs from the object's own left, which mirroring puts on the right.
        const float cut = world.width * (1 - fill);
        world.width -= cut;
        if (flip & SDL_FLIP_HORIZONTAL) world.x += cut;
        source.w = static_cast<int>(std::lround(source.w * fill));
        if (texture && source.w <= 0) return;
    }
    const SDL_FRect target = ToScreen(world);
    if (!OnScreen(target)) return;
    if (texture) {
        CopyTinted(texture->texture.get(), texture->opaque, &source, target, color, flip);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_,
                                   color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, Channel(color.r), Channel(color.g), Channel(color.b),
                               Channel(color.a));
        SDL_RenderFillRectF(renderer_, &target);
    }
}

void SceneRenderer::DrawText(const Text& text) {
    const RectTransform& rt = text.rectTransform();
    const Color color = Tinted(text.color, text.tint);
    const Vector2 scale = rt.lossyScale();
    if (color.a <= 0 || text.text.empty() || scale.x == 0 || scale.y == 0) return;
    const int anchor = static_cast<int>(text.alignment);
    TextBlockKey key{text.text, static_cast<int>(std::lround(text.fontSize * frame_.scale)),
                     text.bold, static_cast<int>(std::lround(rt.rect().width * frame_.scale)),
                     static_cast<HorizontalAlign>(anchor % 3)};
    TextBlock block = text_.Get(key);
    if (!block.texture) return;
    // Rendered at the unscaled size; the object's scale stretches it like any picture.
    const SDL_FRect box = ToScreen(rt.WorldRect());
    const float w = block.width * block.drawScale * std::abs(scale.x);
    const float h = block.height * block.drawScale * std::abs(scale.y);
    const SDL_RendererFlip flip = FlipOf(scale);
    const int column = flip & SDL_FLIP_HORIZONTAL ? 2 - anchor % 3 : anchor % 3;
    const int row = flip & SDL_FLIP_VERTICAL ? 2 - anchor / 3 : anchor / 3;
    const SDL_FRect target{box.x + (box.w - w) * column / 2, box.y + (box.h - h) * row / 2, w, h};
    if (OnScreen(target)) CopyTinted(block.texture, false, nullptr, target, color, flip);
}

void SceneRenderer::DrawParticles(const ParticleSystem& system) {
    if (system.particles().empty()) return;
    const RectTransform& rt = system.rectTransform();
    const Vector3 origin = rt.position();
    const Vector2 scale = rt.lossyScale();
    SDL_Texture* texture = dot_.get();
    bool opaque = false;
    std::optional<SDL_Rect> source;
    if (system.sprite && system.sprite->texture) {
        const UploadedTexture* uploaded = textures_.Get(system.sprite->texture);
        source = SpriteSource(*system.sprite);
        if (!uploaded || !source) return;
        texture = uploaded->texture.get();
        opaque = uploaded->opaque;
    }
    if (!texture) return;
    const SDL_RendererFlip flip = FlipOf(scale);
    for (const Particle& p : system.particles()) {
        if (p.color.a <= 0) continue;
        const float w = p.size * std::abs(scale.x), h = p.size * std::abs(scale.y);
        const Rect world{origin.x + p.position.x * scale.x - w / 2,
                         origin.y + p.position.y * scale.y - h / 2, w, h};
        const SDL_FRect target = ToScreen(world);
        if (OnScreen(target))
            CopyTinted(texture, opaque, source ? &*source : nullptr, target, p.color, flip);
    }
}

void SceneRenderer::CopyTinted(SDL_Texture* texture, bool opaque, const SDL_Rect* source,
                               const SDL_FRect& target, Color color, SDL_RendererFlip flip) {
    SDL_SetTextureBlendMode(texture,
                            opaque && color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, Channel(color.r), Channel(color.g), Channel(color.b));
    SDL_SetTextureAlphaMod(texture, Channel(color.a));
    // The plain copy is the software renderer's fast path; the general one goes through a
    // scratch surface.
    if (flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(renderer_, texture, source, &target);
    } else {
        SDL_RenderCopyExF(renderer_, texture, source, &target, 0, nullptr, flip);
    }
}

SDL_FRect SceneRenderer::ToScreen(const Rect& world) const {
    const float s = frame_.scale;
    return {world.x * s, frame_.screenHeight - (world.y + world.height) * s, world.width * s,
            world.height * s};
}

SDL_Rect SceneRenderer::ToScreenPixels(const Rect& world) const {
    const SDL_FRect f = ToScreen(world);
    const int left = static_cast<int>(std::lround(f.x));
    const int top = static_cast<int>(std::lround(f.y));
    return {left, top, static_cast<int>(std::lround(f.x + f.w)) - left,
            static_cast<int>(std::lround(f.y + f.h)) - top};
}

bool SceneRenderer::OnScreen(const SDL_FRect& r) const {
    return r.w > 0 && r.h > 0 && r.x < frame_.screen.w && r.x + r.w > 0 && r.y < frame_.screen.h &&
           r.y + r.h > 0;
}

}  // namespace engine::sdl
