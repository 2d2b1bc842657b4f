// A window's frame that would show art not made yet (a picture to paint, a text to render)
// leaves it to the painter thread and keeps the last frame on screen, a few frames at most;
// once the art is there, the frame is the one drawn without waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Assets.h"
#include "engine/Runtime.h"
#include "engine/sdl/SceneRenderer.h"
#include "engine/sdl/SdlHandles.h"
#include "engine/widgets/Text.h"
#include "tests/harness/Harness.h"
#include "tests/sdl/SdlTestSupport.h"

namespace {

using engine::Painter;
using engine::Texture;
using engine::sdl::SceneRenderer;
using engine::sdl::SceneRendererOptions;
using engine::sdl::SurfacePtr;

// Draws one scene through a SceneRenderer onto plain in-memory surfaces and checks which calls
// refuse to draw and which produce a frame. The scene's picture cannot finish painting until the
// test releases it, so each test decides whether the art is ready when Draw is called. A false
// return must leave the surface as it was, which is checked against an identically filled copy.
// The tests cover art that arrives in time, art that comes too late, and no Painter at all.
constexpr int kWidth = 270, kHeight = 480;

void WaitForThePainter() {
    while (!Painter::Idle()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

SurfacePtr Target() {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(s.get(), nullptr, 0xFF123456);  // what the window showed before
    return s;
}

// Goes row by row because the pitch may be larger than the visible width times four, and padding
// bytes must not count. Both surfaces must have four bytes per pixel, and `b` must be at least as
// large as `a`.
bool SamePixels(const SDL_Surface* a, const SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                        static_cast<const Uint8*>(b->pixels) + y * b->pitch, a->w * 4) != 0)
            return false;
    return true;
}

// A picture whose painting waits until it is let go, and a caption under it.
struct Scene {
    explicit Scene(std::chrono::milliseconds paintTime = {}) {
        // The painting function captures `this` and may run on the painter's thread, so the scene
        // has to stay in place while a Painter can use it. The tests declare the Painter after the
        // scene, so it is destroyed first.
        picture = Texture::OnFirstUse("held", 64, 64, [this, paintTime] {
            std::this_thread::sleep_for(paintTime);
            std::unique_lock<std::mutex> lock(mutex);
            // Testing `go` under the lock means a Release that comes before painting starts is not
            // missed.
            released.wait(lock, [&] { return go; });
            return std::vector<uint32_t>(64 * 64, 0xFF8020FF);
        });
        engine::Image* box = sdltest::AddBox("Picture", {100, 900, 500, 500}, engine::Color::White());
        box->sprite = engine::Sprite::FromTexture(picture);
        engine::GameObject* caption = sdltest::PlaceAt("Caption", {100, 600, 800, 200});
        engine::Text* text = caption->AddComponent<engine::Text>();
        text->text = "Make 21 on a lane";
        text->fontSize = 60;
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        go = true;
        released.notify_all();
    }
    std::shared_ptr<const Texture> picture;
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
};

SceneRendererOptions Waiting() {
    SceneRendererOptions o;
    o.waitForPainter = true;
    return o;
}

TEST(WaitForPainter, AFrameKeepsTheLastOneUntilItsArtIsMadeThenDrawsWhatItWouldHave) {
    harness::Headless h(harness::Options{.screen = {kWidth, kHeight}});
    Scene scene;
    engine::Runtime painter(engine::Runtime::kPainter);
    SceneRenderer window(nullptr, engine::sdl::DefaultFontFolders(), Waiting());
    SurfacePtr shown = Target(), before = Target();
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(window.Draw(h.engine(), engine::Color::Black(), shown.get()));
        EXPECT_TRUE(window.changed().empty());
        EXPECT_TRUE(SamePixels(shown.get(), before.get())) << "the window keeps its last frame";
    }
    scene.Release();
    WaitForThePainter();
    EXPECT_TRUE(scene.picture->made());
    ASSERT_TRUE(window.Draw(h.engine(), engine::Color::Black(), shown.get()));

    SceneRenderer plain(nullptr, engine::sdl::DefaultFontFolders());
    SurfacePtr expected = Target();
    ASSERT_TRUE(plain.Draw(h.engine(), engine::Color::Black(), expected.get()));
    EXPECT_TRUE(SamePixels(shown.get(), expected.get()));
    EXPECT_GT(sdltest::CountDifferent(shown.get(), {0, 0, kWidth, kHeight}, {0x12, 0x34, 0x56, 255}),
              1000);
}

TEST(WaitForPainter, AFrameWaitsAQuarterOfASecondAtMostThenMakesWhatItLacksItself) {
    harness::Headless h(harness::Options{.screen = {kWidth, kHeight}});
    Scene scene(std::chrono::milliseconds(1500));
    scene.Release();  // painted, but slowly
    engine::Runtime painter(engine::Runtime::kPainter);
    SceneRenderer window(nullptr, engine::sdl::DefaultFontFolders(), Waiting());
    SurfacePtr shown = Target();
    int waited = 0;
    while (!window.Draw(h.engine(), engine::Color::Black(), shown.get())) ++waited;
    EXPECT_EQ(waited, 15);
    EXPECT_TRUE(scene.picture->made());
}

TEST(WaitForPainter, WithNoPainterRunningEveryFrameIsDrawn) {
    harness::Headless h(harness::Options{.screen = {kWidth, kHeight}});
    Scene scene;
    // With no painter thread the picture has to be made during Draw itself, which would block
    // forever if `go` were still false.
    scene.Release();
    SceneRenderer window(nullptr, engine::sdl::DefaultFontFolders(), Waiting());
    SurfacePtr shown = Target();
    EXPECT_TRUE(window.Draw(h.engine(), engine::Color::Black(), shown.get()));
}

}  // namespace
