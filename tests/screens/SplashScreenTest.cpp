// The splash at the start of the game scene: what it asks for, what it shows and when it ends.
#include <gtest/gtest.h>

#include <memory>

#include "app/HeadlessSession.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/sdl/Offscreen.h"
#include "data/Network.h"
#include "screens/menus/SplashScreen.h"
#include "screens/hud/UI.h"
#include "tests/harness/Harness.h"

namespace {

struct Shade {
    double r = 0, g = 0, b = 0;
};

Shade ShadeAt(const SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    Uint8 r, g, b, a;
    SDL_GetRGBA(*reinterpret_cast<const Uint32*>(row + x * 4), s->format, &r, &g, &b, &a);
    return {double(r), double(g), double(b)};
}

class Splash : public ::testing::Test {
protected:
    void Open(bool cover) {
        engine::Log::StartCapture();
        engine::Log::ClearCaptured();
        app::Options options;
        options.headless = true;
        options.frameTime = 1.0 / 64;
        session = std::make_unique<app::HeadlessSession>(options, folder.path());
        // As the window does: a run starts afresh, then asks for its cover.
        SplashScreen::showCover = cover;
        ASSERT_TRUE(session->StartMatch());
        splash = SplashScreen::Instance ? &SplashScreen::Instance->gameObject() : nullptr;
    }
    void TearDown() override { engine::Log::StopCapture(); }

    harness::TempFolder folder;
    std::unique_ptr<app::HeadlessSession> session;
    engine::GameObject* splash = nullptr;
};

TEST_F(Splash, TheCoverFadesInHoldsAndOutThenTheSavedGameIsRestoredAfterAboutFourSeconds) {
    Open(true);
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->activeInHierarchy());
    EXPECT_EQ(UI::menuCurrent, UI::Menu::Game) << "the table is what shows under it";
    EXPECT_FALSE(engine::Log::Contains("Load start"));

    session->Advance(1.5);  // faded in: the picture shows in its own colours, not black
    engine::sdl::OffscreenRenderer renderer;
    std::string error;
    const SDL_Surface* shown = renderer.Render(session->engine(), &error);
    ASSERT_NE(shown, nullptr) << error;
    Shade middle = ShadeAt(shown, shown->w / 2, shown->h / 5);
    EXPECT_GT(middle.r + middle.g + middle.b, 90) << "the splash picture, lit";
    EXPECT_TRUE(splash->activeInHierarchy());

    session->Advance(2.2);  // 3.7 s: fading out, still there
    EXPECT_TRUE(splash->activeInHierarchy());
    EXPECT_FALSE(engine::Log::Contains("Load start"));
    session->Advance(0.5);  // 4.2 s
    EXPECT_FALSE(splash->activeInHierarchy());
    EXPECT_TRUE(engine::Log::Contains("Load start"));
}

TEST_F(Splash, WithoutTheCoverTheRestoreFollowsAtOnceAndTheRequestsAreStillMade) {
    // Offline here: the identifier is asked for and the registration fails without a wait.
    Open(false);
    ASSERT_NE(splash, nullptr);
    EXPECT_FALSE(splash->activeInHierarchy());
    EXPECT_TRUE(engine::Log::Contains("Load start"));
    EXPECT_TRUE(engine::Log::Contains("PlayerId   is not exist in the file!"));
    for (int i = 0; i < 200 && !engine::Log::Contains("Registration failed: the game has no "
                                                      "services address");
         ++i)
        session->Frame();
    EXPECT_TRUE(
        engine::Log::Contains("Registration failed: the game has no services address"));
}

}  // namespace
