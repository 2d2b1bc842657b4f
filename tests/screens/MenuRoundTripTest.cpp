#include <gtest/gtest.h>

#include <vector>

#include "engine/Preferences.h"
#include "engine/widgets/Text.h"
#include "match/Game.h"
#include "data/PreferenceKeys.h"
#include "platform/ScoreReport.h"
#include "tournament/Tournament.h"
#include "tournament/TournamentScreens.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"
#include "tests/harness/Harness.h"

namespace {

using platform::TournamentScreens;

engine::GameObject* Shown(std::string_view name) {
    return engine::GameObject::Find(name);
}

// The whole road a player takes: the menu's play control, the platform's cover, a match, the
// report, the platform's results and its exit control, and the menu again.
TEST(MenuRoundTrip, PlayReportReadTheResultsAndComeBackToTheMenu) {
    harness::Headless h;
    h.AddScene("0_MainMenu", scenes::BuildMenuScene);
    h.AddScene("0_Main Developer", scenes::BuildGameScene);
    engine::Preferences::SetInt(PrefKeys::FirstTime, 1);
    engine::Preferences::SetInt(PrefKeys::IGT, 1);
    engine::Preferences::SetInt(PrefKeys::NameAsked, 1);
    platform::TournamentConfig config;
    config.firstSeed = 11;
    config.exitAfterReport = false;
    config.coverSeconds = 0.5f;
    platform::Tournament tournament(h.dataFolder(), config);
    std::vector<int32_t> reported;
    platform::SetScoreReportSink([&](int32_t score) {
        reported.push_back(score);
        tournament.ReportScore(score);
    });
    h.Boot("0_MainMenu");

    h.TapOn(*Shown("PlayButton"));
    h.Advance(0.25);
    EXPECT_NE(Shown(TournamentScreens::kCover), nullptr);
    EXPECT_NE(Shown("PlayButton"), nullptr) << "the menu waits under the cover";
    ASSERT_TRUE(h.RunUntil([] { return Shown("EndMatch") != nullptr; }, 5));
    EXPECT_EQ(Shown(TournamentScreens::kCover), nullptr);

    h.Advance(2.5);
    h.TapOn(*Shown("EndMatch"));
    h.Frame();
    ASSERT_NE(Shown("RightButton"), nullptr) << "END asks first";
    h.TapOn(*Shown("RightButton"));
    ASSERT_TRUE(h.RunUntil([] { return Shown("Submit") != nullptr; }, 10));
    h.TapOn(*Shown("Submit"));
    ASSERT_EQ(reported.size(), 1u);
    engine::GameObject* results = Shown(TournamentScreens::kResults);
    ASSERT_NE(results, nullptr);
    h.Advance(1);
    EXPECT_NE(Game::Instance.get(), nullptr) << "the results wait for the player";

    h.TapOn(*Shown(TournamentScreens::kExitControl));
    ASSERT_TRUE(h.RunUntil([] { return Shown("PlayButton") != nullptr; }, 2));
    EXPECT_EQ(Shown(TournamentScreens::kResults), nullptr);
    EXPECT_EQ(tournament.store().ReportedScore(1), reported[0]);
    platform::SetScoreReportSink(nullptr);
}

}  // namespace
