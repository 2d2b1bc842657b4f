/*
 * Draws small scenes into memory and judges the result by its pixels, either reading single ones
 * or counting those that differ from a colour in an area. A test sets up a headless engine, places
 * its objects and then builds a Frame, which renders at once, so the scene must be complete by
 * then. Objects are placed in canvas units from the bottom left, while pixels are read from the
 * top left. The last tests cover screenshots and use the texture and text caches directly on a
 * bare software renderer.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/sdl/ImageCodec.h"
#include "engine/sdl/Offscreen.h"
#include "engine/sdl/TextRenderer.h"
#include "engine/widgets/RectMask.h"
#include "tests/harness/Harness.h"
#include "tests/sdl/SdlTestSupport.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using sdltest::AddBox;
using sdltest::CountDifferent;
using sdltest::IsNear;
using sdltest::PixelAt;
using sdltest::Rgba;

namespace {

const Rgba kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};
// These match the two halves of the sprite used below: 0x00C000FF is green 192, and 0xFFD700FF is
// red 255 with green 215.
const Rgba kGreen{0, 192, 0, 255}, kGold{255, 215, 0, 255};

// Renders the engine's scene once; the frame stays valid while the renderer lives.
struct Frame {
    engine::sdl::OffscreenRenderer renderer;
    const SDL_Surface* surface = nullptr;
    explicit Frame(const engine::Engine& e) {
        std::string error;
        surface = renderer.Render(e, &error);
        EXPECT_NE(surface, nullptr) << error;
    }
    Rgba at(int x, int y) const { return PixelAt(surface, x, y); }
};

// The screen-pixel layout of a canvas rectangle is checked by hand-worked numbers: lower-left
// canvas origin, y flipped into SDL's top-down rows.
TEST(SdlRender, BoxLandsWhereTheCanvasPutsItInPortraitAndLandscape) {
    // For 540 x 960 the scale is 540 / 1080 = 0.5, so the box at (100, 200) sized 200 x 100
    // becomes 100 x 50 pixels at x 50. Its top edge is at canvas y 300, which is 150 pixels up, so
    // its first row is 960 - 150 = 810. In landscape the same sum is 540 - 150 = 390.
    struct Case {
        Vector2 screen, reference;
        SDL_Rect expected;  // pixels, top-left origin
    };
    for (const Case& c : {Case{{540, 960}, {1080, 1920}, {50, 810, 100, 50}},
                          Case{{1080, 1920}, {1080, 1920}, {100, 1620, 200, 100}},
                          Case{{960, 540}, {1920, 1080}, {50, 390, 100, 50}}}) {
        SCOPED_TRACE(testing::Message() << c.screen.x << " x " << c.screen.y);
        harness::Headless h(harness::Options{.screen = c.screen});
        h.engine().canvas().SetReferenceResolution(c.reference);
        AddBox("Red", {100, 200, 200, 100}, Color::Red());
        Frame f(h.engine());
        ASSERT_EQ(f.surface->w, c.screen.x);
        ASSERT_EQ(f.surface->h, c.screen.y);
        const SDL_Rect& e = c.expected;
        EXPECT_EQ(CountDifferent(f.surface, e, kRed, 0), 0);
        // One pixel past every edge is background.
        for (auto [x, y] :
             {std::pair{e.x - 1, e.y}, {e.x + e.w, e.y}, {e.x, e.y - 1}, {e.x, e.y + e.h}})
            EXPECT_EQ(f.at(x, y), kBlack) << x << ", " << y;
        // Counting everything that is not background over the whole frame shows that nothing was
        // drawn away from the box, which the four edge probes alone could not.
        EXPECT_EQ(CountDifferent(f.surface, {0, 0, f.surface->w, f.surface->h}, kBlack, 0),
                  e.w * e.h);
    }
}

TEST(SdlRender, MasksClipTheirSubtreeAndNestedMasksIntersect) {
    harness::Headless h(harness::Options{.screen = {1080, 1920}});
    GameObject* outer = &AddBox("Outer", {100, 100, 400, 400}, {0, 0, 0, 0})->gameObject();
    outer->AddComponent<engine::RectMask>();
    // A child's position is relative to its parent, so this mask covers canvas 300 to 700, while
    // the outer one covers 100 to 500. Both mask boxes are fully transparent and add no pixels of
    // their own.
    GameObject* inner = &AddBox("Inner", {200, 200, 400, 400}, {0, 0, 0, 0}, outer)->gameObject();
    inner->AddComponent<engine::RectMask>();
    // Reaches far past both masks on every side.
    AddBox("Spill", {-500, -500, 2000, 2000}, Color::Red(), inner);
    // A later sibling of the masked tree is not clipped.
    AddBox("After", {800, 800, 50, 50}, {0, 0, 1, 1});
    Frame f(h.engine());
    // Only the overlap of the masks shows: canvas x 300..500, y 300..500 -> rows 1420..1620.
    EXPECT_EQ(CountDifferent(f.surface, {300, 1420, 200, 200}, kRed, 0), 0);
    // The whole frame may hold just the 200 x 200 overlap and the 50 x 50 sibling, 42500 pixels in
    // all; a clip left switched on after the masked tree would lose the sibling.
    EXPECT_EQ(CountDifferent(f.surface, {0, 0, 1080, 1920}, kBlack, 0), 200 * 200 + 50 * 50);
    EXPECT_EQ(f.at(820, 1920 - 820), kBlue);
}

TEST(SdlRender, SpritesMirrorFillAndKeepTheirAspect) {
    harness::Headless h(harness::Options{.screen = {1080, 1920}});
    auto sprite = engine::Sprite::FromTexture(sdltest::TwoTone(20, 20, 0x00C000FF, 0xFFD700FF));
    auto place = [&](const char* name, float y) {
        engine::Image* i = AddBox(name, {0, y, 200, 200}, Color::White());
        i->sprite = sprite;
        return i;
    };
    place("Plain", 0);
    engine::Image* mirrored = place("Mirrored", 300);
    // A negative scale flips around the pivot, so the pivot moves to the centre to mirror the box
    // in place. The position must move with it: the box spans x 0 to 200 and y 300 to 500, so its
    // centre is (100, 400). With the pivot left at the side, the picture would flip off the
    // screen.
    mirrored->rectTransform().pivot = {0.5f, 0.5f};
    mirrored->rectTransform().anchoredPosition = {100, 400};
    mirrored->rectTransform().localScale = {-1, 1, 1};
    place("Half", 600)->fillAmount = 0.5f;
    engine::Image* wide = place("Wide", 900);
    wide->rectTransform().sizeDelta = {400, 200};
    wide->preserveAspect = true;  // a square sprite in a 2:1 box: 200 wide, pivot at the left

    Frame f(h.engine());
    // Gives the pixel row through the middle of a 200 high box whose lower edge is at canvasY: for
    // 300 that is 1920 - 300 - 100 = 1520.
    auto row = [](float canvasY) { return 1920 - static_cast<int>(canvasY) - 100; };
    EXPECT_TRUE(IsNear(f.at(50, row(0)), kGreen));
    EXPECT_TRUE(IsNear(f.at(150, row(0)), kGold));
    EXPECT_TRUE(IsNear(f.at(50, row(300)), kGold));  // mirrored: the right half shows on the left
    EXPECT_TRUE(IsNear(f.at(150, row(300)), kGreen));
    EXPECT_TRUE(IsNear(f.at(50, row(600)), kGreen));  // the left half of the sprite only
    EXPECT_EQ(f.at(150, row(600)), kBlack);
    EXPECT_TRUE(IsNear(f.at(150, row(900)), kGold));
    // x 250 is inside the 400 wide box but past the 200 wide picture, so it stays background
    // unless the sprite was stretched.
    EXPECT_EQ(f.at(250, row(900)), kBlack);
}

TEST(SdlRender, ColourTimesTintBlendsOverWhatIsBelow) {
    harness::Headless h(harness::Options{.screen = {1080, 1920}});
    AddBox("White", {0, 0, 400, 400}, Color::White());
    engine::Image* veil = AddBox("Veil", {0, 0, 200, 400}, {1, 0, 0, 1});
    veil->tint = {1, 1, 1, 0.5f};  // half-transparent red over white
    engine::Image* dim = AddBox("Dim", {200, 0, 200, 400}, {0.5f, 1, 1, 1});
    // Colour and tint multiply channel by channel: (0.5, 1, 1) times (1, 0.5, 0) is (0.5, 0.5, 0),
    // or about (128, 128, 0). Channels with different factors show that neither colour replaces
    // the other.
    dim->tint = {1, 0.5f, 0, 1};
    // An opaque picture made half transparent by its colour still blends.
    engine::Image* ghost = AddBox("Ghost", {500, 0, 200, 400}, {1, 1, 1, 0.5f});
    // Every pixel of this texture is opaque, so blending can't be decided from the texture alone.
    // Half of white over the black background gives 128.
    ghost->sprite = engine::Sprite::FromTexture(sdltest::TwoTone(4, 4, 0xFFFFFFFF, 0xFFFFFFFF));
    Frame f(h.engine());
    EXPECT_TRUE(IsNear(f.at(100, 1800), {255, 128, 128, 255}, 2));
    EXPECT_TRUE(IsNear(f.at(300, 1800), {128, 128, 0, 255}, 2));
    EXPECT_TRUE(IsNear(f.at(600, 1800), {128, 128, 128, 255}, 2));
}

// Each box is hidden in a different way and would otherwise cover much of the frame, so a single
// count over the whole screen catches any of them that draws.
TEST(SdlRender, HiddenThingsDrawNothing) {
    harness::Headless h(harness::Options{.screen = {540, 960}});
    AddBox("Inactive", {0, 0, 500, 500}, Color::Red())->gameObject().SetActive(false);
    AddBox("Disabled", {0, 0, 500, 500}, Color::Red())->SetEnabled(false);
    AddBox("Invisible", {0, 0, 500, 500}, {1, 0, 0, 0});
    AddBox("Flat", {0, 0, 500, 500}, Color::Red())->rectTransform().localScale = {1, 0, 1};
    AddBox("Empty", {0, 0, 500, 500}, Color::Red())->fillAmount = 0;
    GameObject* parent = &AddBox("Off", {0, 0, 10, 10}, {0, 0, 0, 0})->gameObject();
    AddBox("ChildOfInactive", {0, 0, 500, 500}, Color::Red(), parent);
    // Switched off after the child was attached. The child stays active itself and must be hidden
    // through its parent.
    parent->SetActive(false);
    Frame f(h.engine());
    EXPECT_EQ(CountDifferent(f.surface, {0, 0, 540, 960}, kBlack, 0), 0);
}

// Ink of a text block: where it is, how tall it is, and that alignment moves it.
TEST(SdlRender, TextInksItsRectangleAlignedAndSplitIntoLines) {
    harness::Headless h(harness::Options{.screen = {1080, 1920}});
    auto place = [&](float y, engine::TextAnchor anchor, const char* text) {
        GameObject* o = sdltest::PlaceAt("Text", {100, y, 800, 300});
        auto* t = o->AddComponent<engine::Text>();
        t->text = text;
        t->fontSize = 60;
        t->alignment = anchor;
        return t;
    };
    place(1500, engine::TextAnchor::MiddleLeft, "21 \u2660\u2665");
    place(1100, engine::TextAnchor::MiddleRight, "21 \u2660\u2665");
    place(700, engine::TextAnchor::UpperCenter, "Lane\nStay");
    Frame f(h.engine());
    // Counts the inked pixels in a canvas rectangle, turning its lower edge into a top row: y 1500
    // with height 300 starts at row 1920 - 1500 - 300 = 120.
    auto ink = [&](int x, int canvasY, int w, int hgt) {
        return CountDifferent(f.surface, {x, 1920 - canvasY - hgt, w, hgt}, kBlack);
    };
    // Left: ink in the left part of the box only; right: the other way round.
    EXPECT_GT(ink(100, 1500, 300, 300), 500);
    // The text box spans x 100 to 900, and the two probes cover its outer 300 units on either
    // side, so short text at one end must leave the other probe empty.
    EXPECT_EQ(ink(600, 1500, 300, 300), 0);
    EXPECT_EQ(ink(100, 1100, 300, 300), 0);
    EXPECT_GT(ink(600, 1100, 300, 300), 500);
    // Two lines from the top of the box: ink in the upper and the middle thirds, none below.
    EXPECT_GT(ink(100, 900, 800, 100), 200);
    // The box spans y 700 to 1000. Two lines of size 60 set from the top reach into its middle,
    // but must leave the lowest 80 units free.
    EXPECT_GT(ink(100, 820, 800, 70), 200);
    EXPECT_EQ(ink(100, 700, 800, 80), 0);
    // Nothing outside the three boxes.
    EXPECT_EQ(ink(0, 0, 1080, 700), 0);
    EXPECT_EQ(ink(0, 1800, 1080, 120), 0);
}

TEST(SdlRender, LongTextWrapsAtWordsInsideItsWidth) {
    harness::Headless h(harness::Options{.screen = {1080, 1920}});
    GameObject* o = sdltest::PlaceAt("Help", {100, 1000, 400, 600});
    auto* t = o->AddComponent<engine::Text>();
    t->text = "Place each card on a lane before the clock runs out";
    t->fontSize = 50;
    t->alignment = engine::TextAnchor::UpperLeft;
    Frame f(h.engine());
    // The box spans x 100 to 500 and its top, canvas y 1600, is row 320. Ink from x 500 onwards
    // would mean that a line ran on instead of wrapping.
    EXPECT_EQ(CountDifferent(f.surface, {500, 0, 580, 1920}, kBlack), 0);     // right of the box
    EXPECT_GT(CountDifferent(f.surface, {100, 320, 400, 200}, kBlack), 200);  // later lines
}

TEST(SdlRender, ParticlesDrawAroundTheirEmitter) {
    harness::Headless h(harness::Options{.screen = {1080, 1920}});
    GameObject* o = sdltest::PlaceAt("Sparks", {540, 960, 0, 0});
    auto* p = o->AddComponent<engine::ParticleSystem>();
    // With no speed, no gravity, one size and one colour, the particles stay on the emitter and
    // look alike, so the picture doesn't depend on random values. No engine step follows Play, so
    // they must be there to draw at once.
    p->startSpeedMin = p->startSpeedMax = 0;
    p->gravity = 0;
    p->startSizeMin = p->startSizeMax = 40;
    p->palette = {Color::Green()};
    p->Play();
    Frame f(h.engine());
    EXPECT_TRUE(IsNear(f.at(540, 960), {0, 255, 0, 255}, 40));
    // The emitter is at the middle row, 960, and the particles are 40 in size, so everything above
    // row 900 must stay background.
    EXPECT_EQ(CountDifferent(f.surface, {0, 0, 1080, 900}, kBlack, 0), 0);
}

TEST(SdlRender, ScreenshotOfTheDemoSceneIsAReadablePng) {
    harness::Headless h(harness::Options{.screen = {540, 960}});
    sdltest::BuildDemoScene();
    harness::TempFolder folder;
    const std::string path = folder.path() + "/demo.png";
    std::string error;
    // Puts a file in the way first, so that the screenshot has to replace it and not merely create
    // one. The text is not a PNG, so decoding below would fail if it were still there.
    ASSERT_TRUE(engine::fileio::WriteAtomically(path, "an older file"));
    ASSERT_TRUE(engine::sdl::SaveScreenshot(h.engine(), path, &error)) << error;
    // No file with this suffix may remain beside the picture after a successful save.
    EXPECT_FALSE(engine::fileio::Exists(path + ".part"));

    std::optional<std::string> file = engine::fileio::ReadAll(path);
    ASSERT_TRUE(file.has_value());
    auto texture = engine::sdl::DecodeImage({file->begin(), file->end()}, &error);
    ASSERT_NE(texture, nullptr) << error;
    EXPECT_EQ(texture->width, 540);
    EXPECT_EQ(texture->height, 960);
    // Pixels are stored row by row from the top, so row 835 and column 100 of the 540 wide picture
    // is index 835 * 540 + 100 = 451000.
    EXPECT_EQ(texture->pixels[static_cast<size_t>(835 * 540 + 100)], 0xFF0000FFu);  // the red box
}

TEST(SdlRender, ScreenshotToAnUnwritablePlaceFailsWithAReason) {
    harness::Headless h(harness::Options{.screen = {540, 960}});
    std::string error;
    EXPECT_FALSE(engine::sdl::SaveScreenshot(h.engine(), "/nonexistent/folder/shot.png", &error));
    EXPECT_NE(error.find("/nonexistent/folder/shot.png"), std::string::npos) << error;
}

// One software renderer on a small surface, for the caches on their own.
struct SoftwareTarget {
    // The renderer draws into this surface, so the surface must be made first and destroyed last,
    // which the order of these two members ensures.
    engine::sdl::SurfacePtr surface{
        SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888)};
    engine::sdl::RendererPtr renderer{SDL_CreateSoftwareRenderer(surface.get())};
};

TEST(SdlRender, TexturesUploadOnceAndGoWithTheirTexture) {
    engine::Log::StartCapture();
    engine::Log::ClearCaptured();
    SoftwareTarget target;
    engine::sdl::TextureCache cache(target.renderer.get());
    auto texture = sdltest::TwoTone(8, 8, 0xFFFFFFFF, 0x000000FF);
    const engine::sdl::UploadedTexture* uploaded = cache.Get(texture);
    ASSERT_NE(uploaded, nullptr);
    // Getting the same address back shows that the second call found the first upload and made no
    // new one.
    EXPECT_EQ(cache.Get(texture), uploaded);
    EXPECT_TRUE(uploaded->opaque);
    auto seeThrough = sdltest::TwoTone(8, 8, 0xFFFFFFFF, 0x000000FE);
    // An alpha of 0xFE in place of 0xFF is enough to need blending, so one such colour makes the
    // whole texture count as not opaque.
    EXPECT_FALSE(cache.Get(seeThrough)->opaque);
    // The cache does not keep textures alive: once the last outside owner lets go, the entry has
    // expired and the purge can remove it.
    texture.reset();
    seeThrough.reset();
    cache.PurgeExpired();
    EXPECT_EQ(cache.size(), 0u);

    auto broken = sdltest::TwoTone(8, 8, 0xFFFFFFFF, 0x000000FF);
    broken->name = "broken";
    broken->pixels.resize(10);  // fewer pixels than its size says
    EXPECT_EQ(cache.Get(broken), nullptr);
    // Asked for twice on purpose: a texture that is used every frame must not write its warning
    // every frame.
    EXPECT_EQ(cache.Get(broken), nullptr);
    EXPECT_EQ(
        engine::Log::Count("Texture 'broken' couldn't be uploaded: its size or pixels are wrong"),
        1);
    engine::Log::StopCapture();
    engine::Log::ClearCaptured();
}

TEST(SdlRender, TextCacheReusesBlocksAndStaysBounded) {
    SoftwareTarget target;
    engine::sdl::TextRenderer text(target.renderer.get(), engine::sdl::DefaultFontFolders());
    ASSERT_TRUE(text.hasFont());
    engine::sdl::TextBlockKey key{"Score 400", 40, true, 0, engine::sdl::HorizontalAlign::Left};
    engine::sdl::TextBlock first = text.Get(key);
    ASSERT_NE(first.texture, nullptr);
    EXPECT_EQ(text.Get(key).texture, first.texture);
    // Forty different texts more than the cache may hold, so it has to drop entries while still
    // returning a block for each request.
    const size_t over = engine::sdl::TextRenderer::kMaxEntries + 40;
    for (size_t i = 0; i < over; ++i) {
        key.text = "Score " + std::to_string(i);
        EXPECT_NE(text.Get(key).texture, nullptr);
    }
    // The count ends exactly at its limit, so blocks this small fill the cache by number before
    // they reach the separate limit on bytes.
    EXPECT_EQ(text.cachedCount(), engine::sdl::TextRenderer::kMaxEntries);
    EXPECT_LE(text.cachedBytes(), engine::sdl::TextRenderer::kMaxBytes);
}

TEST(SdlRender, MissingFontIsReportedOnceAndTextIsSkipped) {
    engine::Log::StartCapture();
    engine::Log::ClearCaptured();
    SoftwareTarget target;
    // The folder doesn't exist, so no font can be found. The renderer is still usable and returns
    // a block without a texture, which callers have to expect.
    engine::sdl::TextRenderer text(target.renderer.get(), {"/nonexistent/fonts"});
    EXPECT_FALSE(text.hasFont());
    EXPECT_EQ(text.Get({"21", 40, false, 0, engine::sdl::HorizontalAlign::Left}).texture, nullptr);
    // Counts every captured line after both the construction and the request for text, so a second
    // message from either would fail here.
    EXPECT_EQ(engine::Log::Captured().size(), 1u);
    EXPECT_TRUE(
        engine::Log::Contains("Text can't be drawn: DejaVuSans.ttf is not in "
                              "/nonexistent/fonts (install fonts-dejavu-core)",
                              engine::LogLevel::Error));
    engine::Log::StopCapture();
    engine::Log::ClearCaptured();
}

}  // namespace
