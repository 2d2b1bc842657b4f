/*
 * Builds one fixed scene from the engine's widgets and offers helpers to read a rendered surface
 * back. The scene puts plain boxes, text, a mask, a mirrored sprite, a partly filled image and
 * particles side by side, and hands back pointers to them so a test can find or change each part.
 * On the reading side, pixels are fetched as RGBA, compared within a tolerance, and counted over
 * an area where they differ from a background.
 */
#include <SDL.h>

#include "engine/RectTransform.h"
#include "engine/widgets/RectMask.h"
#include "tests/sdl/SdlTestSupport.h"

namespace sdltest {

using engine::Color;
using engine::GameObject;
using engine::Rect;

// Reads four bytes per pixel, so the surface must be a 32-bit one; the channel order may vary, as
// SDL_GetRGBA follows the surface's format. The coordinates are not checked.
Rgba PixelAt(const SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

// The tolerance is inclusive and holds for each channel separately, alpha too.
bool IsNear(Rgba p, Rgba e, int tolerance) {
    return std::abs(p.r - e.r) <= tolerance && std::abs(p.g - e.g) <= tolerance &&
           std::abs(p.b - e.b) <= tolerance && std::abs(p.a - e.a) <= tolerance;
}

// The area is cut to the surface before any pixel is read, so it may hang over the edge; with no
// overlap the count is 0.
int CountDifferent(const SDL_Surface* s, SDL_Rect area, Rgba background, int tolerance) {
    SDL_Rect whole{0, 0, s->w, s->h}, inside;
    if (!SDL_IntersectRect(&area, &whole, &inside)) return 0;
    int n = 0;
    for (int y = inside.y; y < inside.y + inside.h; ++y)
        for (int x = inside.x; x < inside.x + inside.w; ++x)
            if (!IsNear(PixelAt(s, x, y), background, tolerance)) ++n;
    return n;
}

// Pixels are stored row by row. The halves split at width / 2, rounded down: width 20 gives
// columns 0 to 9 the left colour, and an odd width gives the right one the extra column.
std::shared_ptr<engine::Texture> TwoTone(int width, int height, uint32_t left, uint32_t right) {
    auto t = std::make_shared<engine::Texture>();
    t->name = "two-tone";
    t->width = width;
    t->height = height;
    t->pixels.resize(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            t->pixels[static_cast<size_t>(y * width + x)] = x < width / 2 ? left : right;
    return t;
}

// With both anchors and the pivot at zero, r is simply an offset from the parent's zero corner
// plus a size.
GameObject* PlaceAt(const char* name, Rect r, GameObject* parent) {
    GameObject* o = GameObject::Create(name, parent);
    auto& t = o->rectTransform();
    t.anchorMin = t.anchorMax = t.pivot = {0, 0};
    t.anchoredPosition = {r.x, r.y};
    t.sizeDelta = {r.width, r.height};
    return o;
}

engine::Image* AddBox(const char* name, Rect r, Color color, GameObject* parent) {
    auto* image = PlaceAt(name, r, parent)->AddComponent<engine::Image>();
    image->color = color;
    return image;
}

DemoScene BuildDemoScene() {
    DemoScene d{};
    GameObject* table = GameObject::Create("Table");
    table->rectTransform().StretchToParent();
    d.table = table->AddComponent<engine::Image>();
    d.table->color = {0.05f, 0.35f, 0.15f, 1};

    d.red = AddBox("Red", {100, 200, 200, 100}, Color::Red());

    GameObject* title = GameObject::Create("Title");
    auto& tt = title->rectTransform();
    tt.anchorMin = tt.anchorMax = {0.5f, 1};
    tt.anchoredPosition = {0, -120};
    tt.sizeDelta = {1000, 140};
    d.title = title->AddComponent<engine::Text>();
    d.title->text = "Cardivo \u2660 \u2665 \u2666 \u2663";
    d.title->fontSize = 96;
    d.title->bold = true;

    d.window = &AddBox("Window", {240, 800, 600, 300}, {0.2f, 0.2f, 0.2f, 1})->gameObject();
    d.window->AddComponent<engine::RectMask>();
    // Reaches from 400 to 800 inside a window 600 wide, so its last 200 units are there for the
    // mask to cut.
    d.spill = AddBox("Spill", {400, 50, 400, 200}, {0, 0, 1, 1}, d.window);

    d.card = AddBox("Card", {100, 400, 200, 280}, Color::White());
    d.card->sprite = engine::Sprite::FromTexture(TwoTone(20, 28, 0x00C000FF, 0xFFD700FF));
    // AddBox left the pivot at the corner, where a scale of -1 would swing the card out of its
    // place. With the pivot central, the position becomes 100 + 200 / 2 = 200 and 400 + 280 / 2 =
    // 540, and the mirrored card covers the same rect.
    d.card->rectTransform().pivot = {0.5f, 0.5f};
    d.card->rectTransform().anchoredPosition = {200, 540};  // centre stays where it was
    d.card->rectTransform().localScale = {-1, 1, 1};

    d.meter = AddBox("Meter", {400, 400, 500, 60}, {1, 0.6f, 0, 1});
    // Half of the 500 units, so 250 are filled.
    d.meter->fillAmount = 0.5f;

    GameObject* lines = PlaceAt("Lines", {400, 500, 600, 200});
    d.lines = lines->AddComponent<engine::Text>();
    d.lines->text = "Lane 1: 21\nStay";
    d.lines->fontSize = 56;
    d.lines->alignment = engine::TextAnchor::MiddleLeft;
    d.lines->color = {1, 1, 0.6f, 1};

    GameObject* sparks = PlaceAt("Sparks", {540, 1500, 10, 10});
    d.sparks = sparks->AddComponent<engine::ParticleSystem>();
    d.sparks->palette = {{1, 0.9f, 0.3f, 1}, {1, 0.4f, 0.2f, 1}};
    d.sparks->burstCount = 40;
    d.sparks->startSizeMin = 20;
    d.sparks->startSizeMax = 40;
    d.sparks->Play();
    // Advances the burst by a fixed step after Play, so the scene is returned with the sparks
    // already under way.
    d.sparks->Tick(0.25f);
    return d;
}

}  // namespace sdltest
