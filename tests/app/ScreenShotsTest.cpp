// Each screen over the table, rendered off-screen in both orientations: it shows its own panel
// (not a flat colour) and nothing of it leaves the screen. Set CARDIVO_SHOTS_DIR to keep the
// frames as PNGs for a look.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "app/HeadlessSession.h"
#include "engine/sdl/Offscreen.h"
#include "engine/widgets/Button.h"
#include "match/Game.h"
#include "data/Statistic.h"
#include "screens/settings/Settings.h"
#include "screens/hud/UI.h"
#include "app/PlayScript.h"
#include "tests/harness/Harness.h"

namespace {

using Menu = UI::Menu;

// How many different colours a frame holds, sampled on a grid: a screen with texts and
// controls holds many, a flat or missing one only a few.
size_t ColoursOf(const SDL_Surface* s) {
    std::set<Uint32> colours;
    for (int y = 0; y < s->h; y += 7)
        for (int x = 0; x < s->w; x += 7) {
            Uint32 pixel = 0;
            std::memcpy(&pixel, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
            colours.insert(pixel);
        }
    return colours.size();
}

class ScreenShots : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        app::Options options;
        options.headless = true;
        options.landscape = GetParam();
        options.frameTime = 1.0 / 64;
        session = std::make_unique<app::HeadlessSession>(options, folder.path());
        ASSERT_TRUE(session->StartMatch());
        session->Settle();
    }
    const SDL_Surface* Shoot(const std::string& name) {
        session->Frame();
        std::string error;
        const SDL_Surface* s = renderer.Render(session->engine(), &error);
        EXPECT_NE(s, nullptr) << error;
        if (const char* dir = std::getenv("CARDIVO_SHOTS_DIR"); s && dir)
            renderer.SavePng(std::string(dir) + "/" + name + (GetParam() ? "-landscape" : "-portrait") +
                                 ".png",
                             &error);
        return s;
    }

    harness::TempFolder folder;
    std::unique_ptr<app::HeadlessSession> session;
    engine::sdl::OffscreenRenderer renderer;
};

TEST_P(ScreenShots, TheRecordScreensShowTheirTables) {
    Game::SetSteps(52);
    Game::Instance->SetTimeAttackTime(180 - 95);
    StatisticSave::SaveWon(1234);
    TrophySave::SaveNewTime(95);
    for (int s : {1500, 900, 1200}) TrophySave::SaveNewScore(s);
    struct Shot {
        Menu menu;
        const char* name;
    };
    for (Shot shot : {Shot{Menu::Statistic, "statistics"}, Shot{Menu::Trophy, "trophies"}}) {
        UI::ShowMenu(shot.menu);
        const SDL_Surface* s = Shoot(shot.name);
        ASSERT_NE(s, nullptr);
        EXPECT_GT(ColoursOf(s), 8u) << shot.name;
    }
}

TEST_P(ScreenShots, TheSettingsAndHelpScreensShowTheirControlsAndText) {
    UI::ShowMenu(Menu::Settings);
    EXPECT_GT(ColoursOf(Shoot("settings")), 8u);
    UI::ShowMenu(Menu::Info);
    EXPECT_GT(ColoursOf(Shoot("help")), 8u);
    const char* pages[] = {"RulesButton", "WhatsNewButton", "FaqButton"};
    const char* names[] = {"help-rules", "help-news", "help-questions"};
    for (int i = 0; i < 3; ++i) {
        UI::ShowMenu(Menu::Info);
        session->PressNamed(pages[i]);
        ASSERT_EQ(UI::menuCurrent, Menu::InfoPage) << pages[i];
        EXPECT_GT(ColoursOf(Shoot(names[i])), 8u);
    }
}

TEST_P(ScreenShots, TheTableWithKeyHintsAndTheFourColourDeck) {
    app::RunPlayScript(app::ParsePlayScript("draw\ntap 0\nsettle\ndraw\n"), *session);
    UI::ShowMenu(Menu::Game);
    Shoot("table");
    Settings::Instance->SwitchFourColourDeck();
    EXPECT_GT(ColoursOf(Shoot("table-four-colour")), 8u);
    // Turned by the orientation switch: the landscape layout of the table.
    if (!GetParam()) {
        Settings::Instance->SwitchOrientation();
        session->Settle();
        EXPECT_GT(ColoursOf(Shoot("table-turned")), 8u);
    }
}

// The menu before a match: the portrait column, or on a wide screen its name and cards beside
// its controls, every control a finger's size and on the screen.
TEST_P(ScreenShots, TheMenuUsesTheScreensWidthWithControlsAFingerCanHit) {
    session.reset();
    harness::TempFolder menuFolder;
    app::Options options;
    options.headless = true;
    options.landscape = GetParam();
    session = std::make_unique<app::HeadlessSession>(options, menuFolder.path());
    session->Advance(0.5);
    EXPECT_GT(ColoursOf(Shoot("menu")), 8u);
    const engine::Vector2 canvas = session->engine().canvas().size();
    std::function<void(const engine::GameObject&)> visit = [&](const engine::GameObject& o) {
        if (!o.activeInHierarchy()) return;
        if (o.GetComponent<engine::Button>()) {
            const engine::Rect r = o.rectTransform().WorldRect();
            EXPECT_GE(std::min(r.width, r.height), 119.5f) << o.name();
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= canvas.x &&
                        r.y + r.height <= canvas.y)
                << o.name() << " leaves the screen";
        }
        for (const auto& child : o.children()) visit(*child);
    };
    visit(*engine::GameObject::Find("Menu"));
    session->PressNamed("RateUsButton");
    session->Advance(0.5);
    Shoot("menu-rate");
    visit(*engine::GameObject::Find("RatePanel"));
    const engine::Rect brand = engine::GameObject::Find("Title")->rectTransform().WorldRect();
    const engine::Rect play = engine::GameObject::Find("PlayButton")->rectTransform().WorldRect();
    if (GetParam()) {
        EXPECT_GT(play.x, brand.x + brand.width) << "the controls stand beside the cards";
        // The landscape canvas is 1080 units high, so the controls keep their portrait size
        // in units and on the screen alike.
        EXPECT_NEAR(play.height, 200, 0.5f) << "at the size they have upright";
        EXPECT_NEAR(canvas.y, 1080, 0.5f);
    } else {
        EXPECT_LT(play.y + play.height, brand.y) << "the controls stand under the cards";
    }
    session.reset();
}

INSTANTIATE_TEST_SUITE_P(Orientation, ScreenShots, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Landscape" : "Portrait";
                         });

}  // namespace
