/*
 * Turns the active scene into a list of draw commands and carries them out through an SDL renderer
 * or, when there is none, with the software blitter on a surface. Draw runs the frame: Record
 * fills the list, hidden commands are marked, big stretches are prepared, drawings that stay the
 * same are gathered in a layer, and Execute draws the rest over it. Hashes and bounds of the last
 * drawn frame decide what may join the layer and which areas changed. When asked to wait for the
 * painter, Draw may give up a frame before touching the target and return false.
 */
#include "engine/sdl/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/Text.h"
#include "engine/sdl/Blit.h"

namespace engine::sdl {

namespace {

Uint8 Channel(float v) {
    // Clamping first keeps the cast in range; 0.5 gives 127.5, which rounds to 128.
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255));
}

Color Tinted(Color c, Color tint) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
}

// A negative scale means mirrored; the drawing code uses absolute sizes and takes the direction
// from these bits, which may both be set.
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
    // A rectangle hanging over the edge is cut: 10 columns from 60 in a 64-wide texture leave 4.
    // One that is empty or wholly outside gives nothing, so callers never see a zero width or
    // height.
    if (!SDL_IntersectRect(&r, &whole, &inside)) return std::nullopt;
    return inside;
}

// Shrinks the rectangle to the sprite's shape, keeping the pivot's side in place.
Rect FitAspect(Rect r, float spriteRatio, Vector2 pivot, SDL_RendererFlip flip) {
    // Mirroring puts the pivot on the opposite side of the rectangle, so its share of the spare
    // room is reversed too.
    const float px = flip & SDL_FLIP_HORIZONTAL ? 1 - pivot.x : pivot.x;
    const float py = flip & SDL_FLIP_VERTICAL ? 1 - pivot.y : pivot.y;
    // A sprite of ratio 4 in a 200 x 100 rectangle becomes 200 x 50, and the spare 50 is split by
    // the pivot. A square one becomes 100 x 100 and moves sideways instead.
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

// Makes the white dot drawn for particles that have no sprite; their own colour tints it. On
// failure it returns without an id, and RecordParticles checks the result before using it.
UploadedTexture MakeSoftDot(SDL_Renderer* renderer) {
    constexpr int kSize = 64;
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, kRenderPixelFormat));
    if (!s) return {};
    for (int y = 0; y < kSize; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < kSize; ++x) {
            // Pixel centres are mapped to the range -1 to 1, so the dot is symmetric: column 0
            // lies at about -0.984 and column 63 at 0.984.
            float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
            // Alpha falls smoothly from the centre to the rim: halfway out, edge is 0.5 and the
            // curve gives 0.5 again. The corners lie farther than 1 from the centre and are
            // clamped to zero.
            float edge = Clamp01(1 - std::sqrt(dx * dx + dy * dy));
            row[x] = SDL_MapRGBA(s->format, 255, 255, 255, Channel(edge * edge * (3 - 2 * edge)));
        }
    }
    UploadedTexture t;
    if (!renderer) {
        t.surface = std::move(s);
    } else {
        t.texture.reset(SDL_CreateTextureFromSurface(renderer, s.get()));
        if (!t.texture) return t;
        SDL_SetTextureBlendMode(t.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t.texture.get(), SDL_ScaleModeLinear);
    }
    t.id = NewTextureId();
    return t;
}

// A layer pays for itself when this much of the screen more could be in it.
constexpr long kRecomposeShare = 4;  // a quarter

// Big stretched pictures kept scaled: the felt, the shade over it, and one more for a change
// of background.
constexpr size_t kMaxScaled = 3;
// Pictures up to this many pixels are copied for the painter to scale.
constexpr long kScaledOnPainter = 1 << 18;

bool RenderTargetsSupported(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // A failed query counts as no support, which makes Draw go without a layer.
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE);
}

long Area(const SDL_Rect& r) {
    return static_cast<long>(r.w) * r.h;
}

bool OverlapsAny(const SDL_Rect& r, const std::vector<SDL_Rect>& others) {
    return std::any_of(others.begin(), others.end(),
                       [&](const SDL_Rect& o) { return Overlap(r, o); });
}

uint32_t Argb(Color c) {
    // The channels are widened to unsigned 32 bits before shifting, so alpha can reach the top bit
    // without overflowing an int. Opaque red gives 0xFFFF0000.
    return uint32_t{Channel(c.a)} << 24 | uint32_t{Channel(c.r)} << 16 |
           uint32_t{Channel(c.g)} << 8 | Channel(c.b);
}

// How often the scene is looked through for pictures to paint ahead (objects made meanwhile).
constexpr int kFramesBetweenAhead = 30;
// A quarter of a second at 60 Hz: past it, a frame paints what it lacks itself.
constexpr int kMaxFramesWaited = 15;

// Past this many changed areas a window presents their bounding box: each area is a request.
constexpr size_t kMaxChangedAreas = 24;

}  // namespace

// Without a renderer the layer is a plain surface, so render target support is taken as given.
SceneRenderer::SceneRenderer(SDL_Renderer* renderer, const std::vector<std::string>& fontFolders,
                             SceneRendererOptions options)
    : renderer_(renderer),
      options_(options),
      targetsSupported_(!renderer || RenderTargetsSupported(renderer)),
      textures_(renderer),
      text_(renderer, fontFolders),
      dot_(MakeSoftDot(renderer)) {}

// False means nothing was drawn: there was nowhere to draw, or the frame is waiting for the
// painter.
bool SceneRenderer::Draw(const Engine& engine, Color background, SDL_Surface* target) {
    if (!renderer_ && !target) return false;
    // target_ stays the frame's surface, while drawingOn_ is pointed at the layer during Compose.
    target_ = drawingOn_ = target;
    const Canvas& canvas = engine.canvas();
    // The frame's scale and size must be set before Record, whose conversions and visibility tests
    // read them.
    frame_.scale = canvas.scaleFactor();
    frame_.screenHeight = canvas.screenSize().y;
    frame_.screen = {0, 0, static_cast<int>(std::lround(canvas.screenSize().x)),
                     static_cast<int>(std::lround(canvas.screenSize().y))};
    list_.Clear(frame_.screen);
    for (const auto& root : engine.activeScene().roots()) Record(*root, std::nullopt);
    list_.CullHidden(options_.cullHidden);
    // drawnScene_ and shownOn_ change only when a frame is really drawn, so a new screen still
    // counts as new after waiting frames.
    const bool newScreen = &engine.activeScene() != drawnScene_ ||
                           shownOn_.width != frame_.screen.w || shownOn_.height != frame_.screen.h;
    // Comes after culling, since hidden commands are not worth scaling.
    PrepareStretches(newScreen);
    // Record or PrepareStretches may have asked to wait. The list may then lack drawings, so it is
    // dropped whole and the next call records afresh; no area is reported as changed.
    if (waiting_) {
        waiting_ = false;
        ++framesWaited_;
        changed_.clear();
        return false;
    }
    framesWaited_ = 0;
    drawnScene_ = &engine.activeScene();

    const std::vector<DrawCommand>& commands = list_.commands();
    const std::vector<bool>& hidden = list_.hidden();
    std::vector<bool> inLayer(commands.size(), false);
    bool layered = false;
    stats_.composed = false;
    if (options_.staticLayer && targetsSupported_) {
        // An empty layer serves nothing: copying it would only be drawn over.
        const bool sameScreen = (layer_.texture || layer_.surface) && !layer_.commands.empty() &&
                                layer_.width == frame_.screen.w &&
                                layer_.height == frame_.screen.h &&
                                layer_.background == background;
        layered = sameScreen && MatchLayer(inLayer);
        std::vector<bool> chosen(commands.size(), false);
        // Chosen even when the old layer still matches, because the gain of a new one is measured
        // against it.
        ChooseLayer(chosen);
        // A matching layer is kept until enough new area could join it. On a 1080 x 1920 screen
        // that takes more than 518,400 pixels.
        if (!layered || LayerGain(chosen, inLayer) * kRecomposeShare > Area(frame_.screen)) {
            layered = std::find(chosen.begin(), chosen.end(), true) != chosen.end() &&
                      Compose(chosen, background);
            // If composing fails, no command may stay marked as layered, or it would be skipped
            // below without being in any picture.
            inLayer = layered ? chosen : std::vector<bool>(commands.size(), false);
            // Forgetting the commands keeps the next frame from matching a layer that was not
            // completed.
            if (!layered) layer_.commands.clear();
        }
    }

    // Compose may have changed SDL's clip on another target, so the remembered clip no longer
    // counts.
    clipApplied_ = false;
    if (layered)
        CopyLayer();
    else if (!list_.clearHidden())
        ClearTo(background);
    stats_.recorded = commands.size();
    stats_.drawn = stats_.layered = 0;
    // Refilled only now because ChooseLayer above still needed the last drawn frame's hashes.
    previous_.clear();
    std::vector<size_t> hashes;
    hashes.reserve(commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        if (hidden[i]) continue;
        // One hash is stored per visible command, in drawing order, including those in the layer;
        // FindChanges pairs them up again on that basis.
        hashes.push_back(commands[i].Hash());
        previous_.insert(hashes.back());
        if (inLayer[i]) {
            ++stats_.layered;
            continue;
        }
        Execute(commands[i]);
        ++stats_.drawn;
    }
    // Leaves no clip behind for whatever the caller draws next.
    if (renderer_) SDL_RenderSetClipRect(renderer_, nullptr);
    FindChanges(hashes, background);
    // Comes after the last Execute, because commands hold bare pointers to textures and surfaces.
    textures_.PurgeExpired();
    PaintAhead(engine);
    return true;
}

// Looks for unmade textures on a new scene's first drawn frame and then on every thirtieth. Active
// and enabled flags are not checked, so pictures of objects not yet shown are found too.
void SceneRenderer::PaintAhead(const Engine& engine) {
    const Scene& scene = engine.activeScene();
    // The counter drops only while the scene is the same; a change of scene goes straight on and
    // restarts it.
    if (&scene == aheadScene_ && --framesToAhead_ > 0) return;
    aheadScene_ = &scene;
    framesToAhead_ = kFramesBetweenAhead;
    std::vector<std::shared_ptr<const Texture>> unpainted;
    auto add = [&](const std::shared_ptr<const Sprite>& sprite) {
        // A texture shared by several sprites may be listed more than once.
        if (sprite && sprite->texture && !sprite->texture->made())
            unpainted.push_back(sprite->texture);
    };
    // A std::function, because the lambda has to call itself for the children.
    std::function<void(const GameObject&)> walk = [&](const GameObject& object) {
        for (const auto& c : object.components()) {
            if (const auto* image = dynamic_cast<const Image*>(c.get()))
                add(image->sprite);
            else if (const auto* particles = dynamic_cast<const ParticleSystem*>(c.get()))
                add(particles->sprite);
        }
        for (const auto& child : object.children()) walk(*child);
    };
    for (const auto& root : scene.roots()) walk(*root);
    if (!unpainted.empty()) Texture::PaintAhead(unpainted, true);
}

// Works out which areas differ from the last drawn frame, then remembers this one. The areas are
// found only for the software path; with an SDL renderer the list stays empty.
void SceneRenderer::FindChanges(const std::vector<size_t>& hashes, Color background) {
    const std::vector<DrawCommand>& commands = list_.commands();
    const std::vector<bool>& hidden = list_.hidden();
    std::vector<Shown> now;
    now.reserve(hashes.size());
    // `hashes` skips hidden commands, so k advances separately from i.
    for (size_t i = 0, k = 0; i < commands.size(); ++i)
        if (!hidden[i]) now.push_back({hashes[k++], commands[i].bounds});
    changed_.clear();
    // The old pixels count only if they are in the same surface, at the same size and over the
    // same background.
    const bool sameScreen = shownOn_.surface == target_ && shownOn_.width == frame_.screen.w &&
                            shownOn_.height == frame_.screen.h &&
                            shownOn_.background == background;
    if (!renderer_ && sameScreen) {
        // A drawing that came or went changes its own pixels; the ones in both frames change
        // nothing as long as they keep their order.
        std::unordered_multiset<size_t> before, after;
        for (const Shown& s : shown_) before.insert(s.hash);
        for (const Shown& s : now) after.insert(s.hash);
        std::vector<size_t> keptBefore, keptNow;
        for (const Shown& s : now) {
            // From A, B, C to A, C, D the changed areas are those of D and B, while A and C are
            // kept in both frames. A drawing that moves has a new hash, so its old and new places
            // are both reported.
            if (before.count(s.hash))
                keptNow.push_back(s.hash);
            else
                changed_.push_back(s.bounds);
        }
        for (const Shown& s : shown_) {
            if (after.count(s.hash))
                keptBefore.push_back(s.hash);
            else
                changed_.push_back(s.bounds);
        }
        // Kept drawings in another order may cover each other differently, so the whole screen
        // counts. This also catches duplicates: one A before and two now make lists of unequal
        // length.
        if (keptNow != keptBefore) changed_.assign(1, frame_.screen);
        if (changed_.size() > kMaxChangedAreas) {
            SDL_Rect all = changed_.front();
            for (const SDL_Rect& r : changed_) SDL_UnionRect(&all, &r, &all);
            changed_.assign(1, all);
        }
    } else if (!renderer_) {
        // There is nothing comparable to build on, so everything is reported.
        changed_.assign(1, frame_.screen);
    }
    shown_ = std::move(now);
    shownOn_ = {target_, frame_.screen.w, frame_.screen.h, background};
}

void SceneRenderer::CopyLayer() {
    if (!renderer_) {
        // Copied without blending, the layer replaces every pixel of the target, which is why Draw
        // needs no clear before it.
        blit::Copy(target_, layer_.surface.get(), frame_.screen, frame_.screen, frame_.screen, {},
                   false, SDL_FLIP_NONE);
        return;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetTextureBlendMode(layer_.texture.get(), SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, layer_.texture.get(), nullptr, &frame_.screen);
    // An empty clip marked as applied means SDL is known to have none, so an unclipped first
    // command needs no call.
    appliedClip_.reset();
    clipApplied_ = true;
}

void SceneRenderer::ClearTo(Color background) {
    if (!renderer_) {
        // Fills drawingOn_ rather than target_, so the same method clears the frame and, from
        // Compose, the layer.
        SDL_FillRect(drawingOn_, nullptr,
                     SDL_MapRGBA(drawingOn_->format, Channel(background.r), Channel(background.g),
                                 Channel(background.b), Channel(background.a)));
        return;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Brings the remembered clip in line with the call above, as Execute compares against it.
    appliedClip_.reset();
    clipApplied_ = true;
    // Without blending, the colour is written as it is, alpha included.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Channel(background.r), Channel(background.g),
                           Channel(background.b), Channel(background.a));
    SDL_RenderClear(renderer_);
}

// Tells whether the whole layer can still be used, marking its commands in the new list. On
// failure some marks may remain; Draw overwrites them in that case.
bool SceneRenderer::MatchLayer(std::vector<bool>& inLayer) const {
    const std::vector<DrawCommand>& commands = list_.commands();
    const std::vector<bool>& hidden = list_.hidden();
    size_t k = 0;
    // One pass looks for the layer's commands in order, with others allowed between them: a layer
    // of A, C matches a list of A, B, C and leaves B to be drawn.
    for (size_t i = 0; i < commands.size() && k < layer_.commands.size(); ++i)
        if (!hidden[i] && commands[i].SameDrawing(layer_.commands[k])) {
            inLayer[i] = true;
            ++k;
        }
    // A drawing of the layer that is gone, hidden or altered cannot be taken out of the finished
    // picture, so one miss rejects it all.
    if (k != layer_.commands.size()) return false;
    // The layer is drawn first: none of it may lie on something drawn before it that changed.
    std::vector<SDL_Rect> changed;
    for (size_t i = 0; i < commands.size(); ++i) {
        if (hidden[i]) continue;
        if (!inLayer[i])
            changed.push_back(commands[i].bounds);
        else if (OverlapsAny(commands[i].bounds, changed))
            return false;
    }
    return true;
}

// Picks drawings also seen in the last drawn frame, as long as they lie on nothing that was left
// out. On the first frame there is no earlier one, so nothing is picked.
void SceneRenderer::ChooseLayer(std::vector<bool>& chosen) const {
    const std::vector<DrawCommand>& commands = list_.commands();
    const std::vector<bool>& hidden = list_.hidden();
    std::vector<SDL_Rect> changed;
    for (size_t i = 0; i < commands.size(); ++i) {
        if (hidden[i]) continue;
        const bool still = previous_.count(commands[i].Hash()) > 0;
        if (still && !OverlapsAny(commands[i].bounds, changed))
            chosen[i] = true;
        else
            changed.push_back(commands[i].bounds);
    }
}

// Estimates the pixels a new layer would spare beyond the current one. Bounds are simply added up,
// so overlaps count more than once.
long SceneRenderer::LayerGain(const std::vector<bool>& chosen,
                              const std::vector<bool>& inLayer) const {
    long gain = 0;
    for (size_t i = 0; i < chosen.size(); ++i)
        if (chosen[i] && !inLayer[i]) gain += Area(list_.commands()[i].bounds);
    return gain;
}

// Runs `make` on the painter or right here, and hands back a shared result. The job holds a share
// of its own, so it can finish even if the renderer drops the result meanwhile.
std::shared_ptr<SceneRenderer::SurfaceAhead> SceneRenderer::MadeAhead(
    std::function<SurfacePtr()> make, bool onPainter) {
    auto made = std::make_shared<SurfaceAhead>();
    auto job = [made, make = std::move(make)] {
        made->surface = make();
        // The surface is stored before the flag is released; a reader that sees the flag with
        // acquire may then use the surface, and must not touch it earlier.
        made->done.store(true, std::memory_order_release);
    };
    // If the painter does not take the job it runs at once, so the result can never stay pending
    // for want of a painter.
    if (!onPainter || !Painter::Post(job)) job();
    return made;
}

// Returns the surface once it is made, and nullptr until then, so callers ask again in a later
// frame. It is handed over just once.
SurfacePtr SceneRenderer::NewLayerSurface() {
    const int w = frame_.screen.w, h = frame_.screen.h;
    auto make = [w, h] {
        SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kRenderPixelFormat));
        if (s) SDL_FillRect(s.get(), nullptr, 0);
        return s;
    };
    // A request for another size is dropped and a new one started.
    if (!layerAhead_ || layerAheadWidth_ != w || layerAheadHeight_ != h) {
        layerAhead_ = MadeAhead(make, options_.waitForPainter);
        layerAheadWidth_ = w;
        layerAheadHeight_ = h;
    }
    if (!layerAhead_->done.load(std::memory_order_acquire)) return nullptr;
    SurfacePtr made = std::move(layerAhead_->surface);
    // Cleared even when the surface could not be made, so the next call starts another attempt.
    layerAhead_.reset();
    layerAheadWidth_ = layerAheadHeight_ = 0;
    return made;
}

// Fills `areas` with what must be redrawn to turn the old layer into the new one, and returns
// whether that is worth doing. After false the areas are of no use.
bool SceneRenderer::ChangedAreas(const std::vector<bool>& chosen,
                                 std::vector<SDL_Rect>& areas) const {
    // The drawings both layers have, in the same order, give the same pixels wherever nothing
    // came or went: only where a drawing came or went is the layer composed again.
    const std::vector<DrawCommand>& commands = list_.commands();
    const std::vector<DrawCommand>& before = layer_.commands;
    size_t k = 0;
    for (size_t i = 0; i < commands.size(); ++i) {
        if (!chosen[i]) continue;
        // From A, B, C to A, C, D: A matches, C is found past B so B went, and D is not found so
        // it came. A drawing that moved in the order is listed as both gone and come, which
        // redraws its place.
        size_t j = k;
        while (j < before.size() && !commands[i].SameDrawing(before[j])) ++j;
        if (j == before.size()) {
            areas.push_back(commands[i].bounds);  // came
            continue;
        }
        for (; k < j; ++k) areas.push_back(before[k].bounds);  // went
        k = j + 1;
    }
    // Whatever the new layer never reached has gone as well.
    for (; k < before.size(); ++k) areas.push_back(before[k].bounds);
    long area = 0;
    for (const SDL_Rect& r : areas) area += Area(r);
    // Too many areas are joined into their bounding box, whose size then decides; scattered
    // changes can thus fail the test below.
    if (areas.size() > kMaxChangedAreas) {
        SDL_Rect all = areas.front();
        for (const SDL_Rect& r : areas) SDL_UnionRect(&all, &r, &all);
        areas.assign(1, all);
        area = Area(all);
    }
    // Past half the screen, composing it all is as quick.
    return area * 2 <= Area(frame_.screen);
}

// Draws the chosen commands into the layer and records them as its content. False means the frame
// has no layer and Draw must carry out every visible command itself.
bool SceneRenderer::Compose(const std::vector<bool>& chosen, Color background) {
    bool fresh = false;  // a new surface or texture: nothing of the old layer is in it
    if (!renderer_) {
        if (!layer_.surface || layer_.width != frame_.screen.w ||
            layer_.height != frame_.screen.h) {
            fresh = true;
            SurfacePtr made = NewLayerSurface();
            // Leaves before drawingOn_ is changed, so the caller still draws on the frame.
            if (!made) return false;  // drawn by hand until it is there
            layer_.surface = std::move(made);
            layer_.width = frame_.screen.w;
            layer_.height = frame_.screen.h;
        }
        drawingOn_ = layer_.surface.get();
    } else if (!layer_.texture || layer_.width != frame_.screen.w ||
               layer_.height != frame_.screen.h) {
        layer_.texture.reset(SDL_CreateTexture(renderer_, kRenderPixelFormat,
                                               SDL_TEXTUREACCESS_TARGET, frame_.screen.w,
                                               frame_.screen.h));
        layer_.width = frame_.screen.w;
        layer_.height = frame_.screen.h;
        if (!layer_.texture) {
            targetsSupported_ = false;  // drawn in full from now on
            return false;
        }
    }
    // From here until the target is reset below, SDL draws into the layer.
    if (renderer_ && SDL_SetRenderTarget(renderer_, layer_.texture.get()) != 0) {
        targetsSupported_ = false;
        layer_.texture.reset();
        return false;
    }
    std::vector<SDL_Rect> areas;
    // Redrawing in part needs the old picture intact and the same background. It is limited to
    // surfaces because only ExecuteOnSurface honours area_.
    const bool inPart = !renderer_ && !fresh && layer_.background == background &&
                        !layer_.commands.empty() && ChangedAreas(chosen, areas);
    const std::vector<DrawCommand>& commands = list_.commands();
    if (inPart) {
        for (const SDL_Rect& area : areas) {
            // Each area restarts from the background, so translucent drawings do not blend onto
            // their old pixels, even where two areas overlap.
            SDL_FillRect(drawingOn_, &area,
                         SDL_MapRGBA(drawingOn_->format, Channel(background.r),
                                     Channel(background.g), Channel(background.b),
                                     Channel(background.a)));
            area_ = area;
            // Every chosen drawing that touches the area is repeated in order, not just the
            // changed ones, since the fill erased them all there.
            for (size_t i = 0; i < commands.size(); ++i)
                if (chosen[i] && SDL_HasIntersection(&commands[i].bounds, &area))
                    Execute(commands[i]);
        }
        // Left set, it would clip the drawing on the frame as well.
        area_.reset();
        ++stats_.inPart;
    } else {
        ClearTo(background);
        for (size_t i = 0; i < commands.size(); ++i)
            if (chosen[i]) Execute(commands[i]);
    }
    layer_.background = background;
    // Stored in drawing order, which MatchLayer and ChangedAreas rely on.
    layer_.commands.clear();
    for (size_t i = 0; i < commands.size(); ++i)
        if (chosen[i]) layer_.commands.push_back(commands[i]);
    // Undoes the redirection, so the commands outside the layer go to the frame again.
    drawingOn_ = target_;
    if (renderer_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    stats_.composed = true;
    ++stats_.compositions;
    return true;
}

void SceneRenderer::ExecuteOnSurface(const DrawCommand& c) {
    // Targets truncated to whole pixels, as SDL's software renderer does.
    const SDL_Rect at{static_cast<int>(c.target.x), static_cast<int>(c.target.y),
                      static_cast<int>(c.target.w), static_cast<int>(c.target.h)};
    SDL_Rect clip = c.clipped ? c.clip : frame_.screen;
    // During a partial composition nothing may be drawn outside the area being rebuilt.
    if (area_ && !SDL_IntersectRect(&clip, &*area_, &clip)) return;
    const blit::Tint tint{c.r, c.g, c.b, c.a};
    const bool blend = c.blend != SDL_BLENDMODE_NONE;
    if (c.kind == DrawCommand::Kind::Fill) {
        // A fill thinner than a pixel would be truncated to nothing: a width of 0.6 becomes 0 and
        // is raised to 1.
        blit::Fill(drawingOn_, {at.x, at.y, std::max(at.w, 1), std::max(at.h, 1)}, clip, tint,
                   blend);
        return;
    }
    if (!c.surface) return;
    // The prepared copy already has the target's size, so it is taken whole; tint and blending are
    // still applied here, as the copy holds neither.
    if (SDL_Surface* scaled = Prescaled(c)) {
        blit::Copy(drawingOn_, scaled, {0, 0, scaled->w, scaled->h}, at, clip, tint, blend,
                   SDL_FLIP_NONE);
        return;
    }
    const SDL_Rect whole{0, 0, c.surface->w, c.surface->h};
    blit::Copy(drawingOn_, c.surface, c.hasSource ? c.source : whole, at, clip, tint, blend,
               c.flip);
}

// Carries out one command on the current target. Calls must follow the list's order, since later
// drawings cover earlier ones.
void SceneRenderer::Execute(const DrawCommand& c) {
    if (!renderer_) {
        ExecuteOnSurface(c);
        return;
    }
    const std::optional<SDL_Rect> clip = c.clipped ? std::optional<SDL_Rect>(c.clip) : std::nullopt;
    // The clip is sent to SDL only when it differs from the last one. Comparing has_value first
    // ensures appliedClip_ holds a rectangle when it is read.
    if (!clipApplied_ || clip.has_value() != appliedClip_.has_value() ||
        (clip && !SDL_RectEquals(&*clip, &*appliedClip_))) {
        SDL_RenderSetClipRect(renderer_, clip ? &*clip : nullptr);
        appliedClip_ = clip;
        clipApplied_ = true;
    }
    if (c.kind == DrawCommand::Kind::Fill) {
        SDL_SetRenderDrawBlendMode(renderer_, c.blend);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &c.target);
        return;
    }
    // Blend mode and tint belong to the texture and persist, so they are set for every copy; one
    // sprite may be drawn in several colours within a frame.
    SDL_SetTextureBlendMode(c.texture, c.blend);
    SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(c.texture, c.a);
    const SDL_Rect* source = c.hasSource ? &c.source : nullptr;
    if (c.flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(renderer_, c.texture, source, &c.target);
    } else {
        SDL_RenderCopyExF(renderer_, c.texture, source, &c.target, 0, nullptr, c.flip);
    }
}

// Describes the stretch a command needs, or nothing if it should be drawn directly.
// PrepareStretches and Prescaled both ask here, so they agree on the key.
std::optional<SceneRenderer::Stretch> SceneRenderer::StretchOf(const DrawCommand& c) const {
    if (!options_.prescale || renderer_ || c.kind != DrawCommand::Kind::Copy || !c.surface ||
        c.flip != SDL_FLIP_NONE || !c.hasSource)
        return std::nullopt;
    // The blitter filters the same way wherever the target sits as long as nothing of it is
    // cut off, and tints and blends what it sampled: a copy of the stretch gives the same.
    const SDL_Rect at{static_cast<int>(c.target.x), static_cast<int>(c.target.y),
                      static_cast<int>(c.target.w), static_cast<int>(c.target.h)};
    if (at.w == c.source.w && at.h == c.source.h) return std::nullopt;  // not stretched
    // On a 1080 x 1920 screen the target must cover at least 518,400 pixels.
    if (Area(at) * 4 < Area(frame_.screen)) return std::nullopt;       // not worth the memory
    const SDL_Rect& area = c.clipped ? c.clip : frame_.screen;
    SDL_Rect inside{};
    // The target must lie wholly inside both its clip and the screen; equal rectangles after
    // intersecting prove that nothing was cut.
    if (!SDL_IntersectRect(&at, &area, &inside) || !SDL_RectEquals(&inside, &at) ||
        !SDL_IntersectRect(&at, &frame_.screen, &inside) || !SDL_RectEquals(&inside, &at))
        return std::nullopt;
    // The position is not part of the key, so a picture that moves keeps using the same copy.
    return Stretch{c.textureId, c.source, at.w, at.h};
}

SceneRenderer::Scaled* SceneRenderer::FindScaled(const Stretch& stretch) {
    auto it = std::find_if(scaled_.begin(), scaled_.end(),
                           [&](const Scaled& s) { return s.stretch == stretch; });
    if (it == scaled_.end()) return nullptr;
    // Moves the find to the front, so the least recently used entry is last: finding C in A, B, C
    // gives C, A, B. The pointer returned holds until the list next changes.
    std::rotate(scaled_.begin(), it, it + 1);
    return &scaled_.front();
}

void SceneRenderer::PrepareStretches(bool newScreen) {
    // A stretch is kept scaled once it shows in two frames running (or on a new screen's
    // first frame): one whose size changes every frame, a growing glow say, is drawn as it
    // comes rather than scaled for nothing, pushing the felt out.
    std::vector<Stretch> now;
    const std::vector<DrawCommand>& commands = list_.commands();
    const std::vector<bool>& hidden = list_.hidden();
    for (size_t i = 0; i < commands.size(); ++i) {
        if (hidden[i]) continue;
        const std::optional<Stretch> stretch = StretchOf(commands[i]);
        if (!stretch) continue;
        now.push_back(*stretch);
        Scaled* scaled = FindScaled(*stretch);
        // stretched_ still holds the previous call's stretches here; it is replaced after the
        // loop.
        const bool steady =
            std::find(stretched_.begin(), stretched_.end(), *stretch) != stretched_.end();
        if (!scaled && (steady || newScreen)) scaled = StartScaling(commands[i], *stretch);
        // A new screen's first frame waits for its backgrounds; later ones draw the stretch
        // by hand until it is scaled.
        if (scaled && !scaled->made->done.load(std::memory_order_acquire) && newScreen &&
            framesWaited_ < kMaxFramesWaited)
            waiting_ = true;
    }
    stretched_ = std::move(now);
}

SceneRenderer::Scaled* SceneRenderer::StartScaling(const DrawCommand& c, const Stretch& stretch) {
    const SDL_Surface* source = c.surface;
    std::shared_ptr<const SDL_Surface> copy;
    // A 512 x 512 picture is exactly at the limit and is still copied. Larger ones, or a copy that
    // fails, are scaled within this call, where the source is certainly alive.
    if (options_.waitForPainter && Painter::Running() &&
        long(source->w) * source->h <= kScaledOnPainter)
        copy.reset(SDL_DuplicateSurface(const_cast<SDL_Surface*>(source)), SDL_FreeSurface);
    // The painter scales a copy of the picture, which the frame may let go of meanwhile.
    auto made = MadeAhead(
        [stretch, copy, from = copy ? copy.get() : source] {
            return SurfacePtr(blit::Stretched(from, stretch.source, stretch.width, stretch.height));
        },
        copy != nullptr);
    scaled_.insert(scaled_.begin(), Scaled{stretch, std::move(made)});
    // Drops the least recently used entry. If the painter is still working on it, the job's own
    // share keeps the result valid.
    if (scaled_.size() > kMaxScaled) scaled_.pop_back();
    return &scaled_.front();
}

SDL_Surface* SceneRenderer::Prescaled(const DrawCommand& c) {
    const std::optional<Stretch> stretch = StretchOf(c);
    if (!stretch) return nullptr;
    const Scaled* scaled = FindScaled(*stretch);
    // Not yet scaled means the caller stretches the picture itself in this frame.
    if (!scaled || !scaled->made->done.load(std::memory_order_acquire)) return nullptr;
    return scaled->made->surface.get();
}

// Adds an object's drawings before its children's, so children appear on top. An inactive object
// leaves out everything below it.
void SceneRenderer::Record(const GameObject& object, const std::optional<SDL_Rect>& clip) {
    if (!object.activeSelf()) return;
    std::optional<SDL_Rect> inner = clip;
    if (const auto* mask = object.GetComponent<RectMask>(); mask && mask->enabled()) {
        SDL_Rect own = ToScreenPixels(object.rectTransform().WorldRect()), both;
        const SDL_Rect& outer = clip ? *clip : frame_.screen;
        // Nested masks narrow each other, and the outermost is cut to the screen.
        if (!SDL_IntersectRect(&own, &outer, &both)) return;  // nothing of it can show
        inner = both;
    }
    for (const auto& c : object.components()) {
        if (!c->enabled()) continue;
        if (const auto* image = dynamic_cast<const Image*>(c.get())) {
            RecordImage(*image, inner);
        } else if (const auto* text = dynamic_cast<const Text*>(c.get())) {
            RecordText(*text, inner);
        } else if (const auto* particles = dynamic_cast<const ParticleSystem*>(c.get())) {
            RecordParticles(*particles, inner);
        }
    }
    for (const auto& child : object.children()) Record(*child, inner);
}

void SceneRenderer::RecordImage(const Image& image, const std::optional<SDL_Rect>& clip) {
    const RectTransform& rt = image.rectTransform();
    const Color color = Tinted(image.color, image.tint);
    Rect world = rt.WorldRect();
    // Also keeps a zero height from reaching the division in FitAspect.
    if (color.a <= 0 || world.width <= 0 || world.height <= 0 || image.fillAmount <= 0) return;
    const SDL_RendererFlip flip = FlipOf(rt.lossyScale());
    const UploadedTexture* texture = nullptr;
    SDL_Rect source{};
    if (image.sprite && image.sprite->texture) {
        // Asked before Get, so that a texture the painter has not finished is left for a later
        // frame.
        if (LeftForPainter(image.sprite->texture)) return;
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
        // A small fill can round to no source columns at all, and then there is nothing to copy.
        if (texture && source.w <= 0) return;
    }
    const SDL_FRect target = ToScreen(world);
    if (!OnScreen(target)) return;
    if (texture) {
        RecordCopy(texture->ref(), &source, target, color, flip, clip);
        return;
    }
    DrawCommand fillRect;
    fillRect.kind = DrawCommand::Kind::Fill;
    fillRect.target = target;
    // At full alpha the colour replaces what is below, so blending is not needed.
    fillRect.blend = color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    fillRect.r = Channel(color.r);
    fillRect.g = Channel(color.g);
    fillRect.b = Channel(color.b);
    fillRect.a = Channel(color.a);
    fillRect.clipped = clip.has_value();
    if (clip) fillRect.clip = *clip;
    list_.Add(fillRect);
}

void SceneRenderer::RecordText(const Text& text, const std::optional<SDL_Rect>& clip) {
    const RectTransform& rt = text.rectTransform();
    const Color color = Tinted(text.color, text.tint);
    const Vector2 scale = rt.lossyScale();
    if (color.a <= 0 || text.text.empty() || scale.x == 0 || scale.y == 0) return;
    // The alignment counts row by row: 5 is column 2 of row 1, the right end of the middle row.
    const int anchor = static_cast<int>(text.alignment);
    // Sizes in the key are whole screen pixels: a font size of 24 at a canvas scale of 1.5 asks
    // for 36. Small changes that round alike share a block.
    TextBlockKey key{text.text, static_cast<int>(std::lround(text.fontSize * frame_.scale)),
                     text.bold, static_cast<int>(std::lround(rt.rect().width * frame_.scale)),
                     static_cast<HorizontalAlign>(anchor % 3)};
    // An outline is rendered into the block in both colours; only the alpha is left to fade.
    const bool outlined = text.outline.a > 0 && text.outlineWidth > 0;
    if (outlined) {
        // Counted in eighths of a pixel, so 1.5 pixels give 12. At least 1, since a thin outline
        // could otherwise round to none.
        key.outlineEighths = std::max(1, static_cast<int>(std::lround(text.outlineWidth * frame_.scale * 8)));
        key.letters = Argb({color.r, color.g, color.b, 1});
        key.rim = Argb(Tinted(text.outline, text.tint));
    }
    if (Waits([&] { return text_.Ready(key); })) return;
    TextBlock block = text_.Get(key);
    if (!block.texture && !block.surface) return;
    // Rendered at the unscaled size; the object's scale stretches it like any picture.
    const SDL_FRect box = ToScreen(rt.WorldRect());
    // The padding around the letters is taken off for aligning and added back to the target, so
    // the letters meet the box's edge and not their margin.
    const float pad = static_cast<float>(block.padding) * block.drawScale;
    const float w = (block.width * block.drawScale - 2 * pad) * std::abs(scale.x);
    const float h = (block.height * block.drawScale - 2 * pad) * std::abs(scale.y);
    const SDL_RendererFlip flip = FlipOf(scale);
    // In mirrored text the flip swaps left and right, so the column is reversed with it; the
    // middle stays 1.
    const int column = flip & SDL_FLIP_HORIZONTAL ? 2 - anchor % 3 : anchor % 3;
    const int row = flip & SDL_FLIP_VERTICAL ? 2 - anchor / 3 : anchor / 3;
    const float padX = pad * std::abs(scale.x), padY = pad * std::abs(scale.y);
    // With a box 200 wide and text 100 wide, columns 0, 1 and 2 start at 0, 50 and 100, less the
    // padding.
    const SDL_FRect target{box.x + (box.w - w) * column / 2 - padX,
                           box.y + (box.h - h) * row / 2 - padY, w + 2 * padX, h + 2 * padY};
    if (!OnScreen(target)) return;
    const TextureRef glyphs{block.texture, block.surface, block.id, 0, false};
    // Outlined blocks already carry their colours, so they are copied with white and fade by alpha
    // alone.
    RecordCopy(glyphs, nullptr, target, outlined ? Color{1, 1, 1, color.a} : color, flip, clip);
}

void SceneRenderer::RecordParticles(const ParticleSystem& system,
                                    const std::optional<SDL_Rect>& clip) {
    if (system.particles().empty()) return;
    const RectTransform& rt = system.rectTransform();
    const Vector3 origin = rt.position();
    const Vector2 scale = rt.lossyScale();
    const UploadedTexture* texture = &dot_;
    std::optional<SDL_Rect> source;
    if (system.sprite && system.sprite->texture) {
        if (LeftForPainter(system.sprite->texture)) return;
        texture = textures_.Get(system.sprite->texture);
        source = SpriteSource(*system.sprite);
        if (!texture || !source) return;
    }
    // The built-in dot may have failed to be made, in which case these particles are not drawn.
    if (!texture->valid()) return;
    const SDL_RendererFlip flip = FlipOf(scale);
    for (const Particle& p : system.particles()) {
        if (p.color.a <= 0) continue;
        const float w = p.size * std::abs(scale.x), h = p.size * std::abs(scale.y);
        // Positions follow the sign of the scale, sizes do not. With origin 100, position 10,
        // scale -2 and size 8, the centre is at 80 and the left edge at 72. The object's rotation
        // is not used.
        const Rect world{origin.x + p.position.x * scale.x - w / 2,
                         origin.y + p.position.y * scale.y - h / 2, w, h};
        const SDL_FRect target = ToScreen(world);
        if (OnScreen(target))
            RecordCopy(texture->ref(), source ? &*source : nullptr, target, p.color, flip, clip);
    }
}

void SceneRenderer::RecordCopy(const TextureRef& texture, const SDL_Rect* source,
                               const SDL_FRect& target, Color color, SDL_RendererFlip flip,
                               const std::optional<SDL_Rect>& clip) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Copy;
    c.texture = texture.texture;
    c.surface = texture.surface;
    c.textureId = texture.id;
    c.maskId = texture.maskId;
    c.opaque = texture.opaque;
    c.hasSource = source != nullptr;
    if (source) c.source = *source;
    c.target = target;
    // Plain overwriting needs both an opaque texture and full alpha; if either is missing, what
    // lies below has to show through.
    c.blend = texture.opaque && color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    c.r = Channel(color.r);
    c.g = Channel(color.g);
    c.b = Channel(color.b);
    c.a = Channel(color.a);
    c.flip = flip;
    c.clipped = clip.has_value();
    if (clip) c.clip = *clip;
    list_.Add(c);
}

bool SceneRenderer::LeftForPainter(const std::shared_ptr<const Texture>& texture) {
    return Waits([&] { return textures_.Ready(texture); });
}

bool SceneRenderer::Waits(const std::function<bool()>& ready) {
    // The readiness check comes last, so it is skipped when waiting is off or has gone on for 15
    // frames; the caller then goes ahead regardless.
    if (!options_.waitForPainter || framesWaited_ >= kMaxFramesWaited || ready()) return false;
    // Recording goes on after this, so one pass asks about all the unfinished pictures and texts
    // it meets, not just the first.
    waiting_ = true;
    return true;
}

SDL_FRect SceneRenderer::ToScreen(const Rect& world) const {
    const float s = frame_.scale;
    // World y grows upward and screen y downward, so the top edge is measured from the screen's
    // height. At scale 2 on a height of 1000, a rectangle at (10, 20) sized 30 x 40 lands at (20,
    // 880) sized 60 x 80.
    return {world.x * s, frame_.screenHeight - (world.y + world.height) * s, world.width * s,
            world.height * s};
}

SDL_Rect SceneRenderer::ToScreenPixels(const Rect& world) const {
    const SDL_FRect f = ToScreen(world);
    const int left = static_cast<int>(std::lround(f.x));
    const int top = static_cast<int>(std::lround(f.y));
    // Edges are rounded, not sizes, so neighbouring rectangles share an edge without gap or
    // overlap. From 10.4 with a width of 10.2, the edges are 10 and 21 and the width is 11.
    return {left, top, static_cast<int>(std::lround(f.x + f.w)) - left,
            static_cast<int>(std::lround(f.y + f.h)) - top};
}

bool SceneRenderer::OnScreen(const SDL_FRect& r) const {
    // A rectangle that merely touches the screen's edge, or has no size, does not count as
    // visible.
    return r.w > 0 && r.h > 0 && r.x < frame_.screen.w && r.x + r.w > 0 && r.y < frame_.screen.h &&
           r.y + r.h > 0;
}

}  // namespace engine::sdl
