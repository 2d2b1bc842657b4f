// The deal-settings screen: what it shows on opening, what its sliders save, and the new game
// that saving starts at once with the time-attack setting of the one before.
#include "screens/deals/Winning.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "match/Game.h"
#include "screens/daily/Daily.h"
#include "table/CustomWinnigDeal.h"
#include "data/Files.h"
#include "data/GameData.h"
#include "screens/hud/UI.h"
#include "tests/match/MatchPlay.h"

namespace {

using matchplay::Match;

TEST(Winning, OpeningShowsTheSettingsOrTheDefaultsWhenBothAreZero) {
    struct Case {
        int winningDeal, complexity;
        int shownDeal, shownComplexity;
    };
    const Case cases[] = {{0, 0, 70, 30}, {0, 12, 0, 12}, {55, 0, 55, 0}, {70, 30, 70, 30}};
    Match m;
    for (const Case& c : cases) {
        GameData::Instance->SetWinningDeal(c.winningDeal);
        GameData::Instance->SetComplexity(c.complexity);
        UI::ShowMenu(UI::Menu::Main);
        m.session().PressNamed("WinningButton");  // the menu's DEALS
        Winning& w = *Winning::Instance;
        EXPECT_FLOAT_EQ(w.winningSlider->value(), static_cast<float>(c.shownDeal));
        EXPECT_EQ(w.winningText->text, std::to_string(c.shownDeal));
        EXPECT_FLOAT_EQ(w.ComplexitySlider->value(), static_cast<float>(c.shownComplexity));
        EXPECT_EQ(w.complexityText->text, std::to_string(c.shownComplexity));
    }
}

TEST(Winning, SavingCutsTheSlidersToWholeNumbersAndDealsAtOnceKeepingTimeAttack) {
    struct Case {
        bool timeAttack;
        float share, complexity;
        int savedShare, savedComplexity;
        const char* deal;  // the deal that follows
    };
    const Case cases[] = {
        {true, 69.9f, 12.99f, 69, 12, "MixFinalDeck: complexity 50"},
        // Without time attack the saved settings make the deal: a share of 70 is always a
        // winnable deal of the saved complexity.
        {false, 70.4f, 44.5f, 70, 44, "MixFinalDeck: complexity 44"},
    };
    for (const Case& c : cases) {
        Match m;
        m.Play("wait 2.5\ndraw\ntap 0\nsettle\n");
        ASSERT_EQ(Game::Steps(), 1);
        Game::isTimeAttack = c.timeAttack;
        UI::ShowMenu(UI::Menu::Main);
        m.session().PressNamed("WinningButton");
        ASSERT_EQ(UI::menuCurrent, UI::Menu::Winning);
        Winning& w = *Winning::Instance;
        w.winningSlider->SetValue(c.share);
        w.ComplexitySlider->SetValue(c.complexity);
        EXPECT_EQ(w.winningText->text, std::to_string(c.savedShare));
        EXPECT_EQ(w.complexityText->text, std::to_string(c.savedComplexity));
        engine::Log::ClearCaptured();
        ASSERT_TRUE(m.session().PressLabelled("SAVE & DEAL"));

        EXPECT_EQ(GameData::Instance->WinningDeal(), c.savedShare);
        EXPECT_EQ(GameData::Instance->Complexity(), c.savedComplexity);
        EXPECT_EQ(Files::ReadParam(Files::Param::WinningDeal), std::to_string(c.savedShare));
        EXPECT_EQ(Files::ReadParam(Files::Param::Complexity), std::to_string(c.savedComplexity));
        EXPECT_EQ(UI::menuCurrent, UI::Menu::Game);
        EXPECT_EQ(Game::isTimeAttack, c.timeAttack);
        EXPECT_EQ(Game::Steps(), 0) << "a new deal, at once";
        EXPECT_EQ(Game::state, Game::State::Start);
        bool dealt = false;
        for (const engine::LogLine& line : engine::Log::Captured())
            dealt = dealt || line.text.starts_with(c.deal);
        EXPECT_TRUE(dealt) << c.deal;
    }
}

// A tournament match is its first deal: neither the deal settings' SAVE & DEAL nor the
// calendar's PLAY deals again, and each says why. A match of no tournament deals again.
TEST(Winning, ATournamentMatchKeepsItsDealWhileOtherMatchesDealAgain) {
    struct Case {
        const char* tournament;  // empty: the local tournament's own match, offline
        bool dealsAgain;
    };
    for (const Case& c : {Case{"cup", false}, Case{"", true}}) {
        SCOPED_TRACE(std::string("tournament '") + c.tournament + "'");
        app::Options options = Match::Defaults();
        if (*c.tournament) options.tournament = c.tournament;
        Match m("", options);
        m.Play("wait 2.5\ndraw\ntap 0\nsettle\nwait 5\n");
        ASSERT_EQ(Game::Steps(), 1);
        const nlohmann::json deal = m.session().Summary()["deck"];
        const int score = m.Scorev();
        const float clock = m.game().TimeAttackTime();

        UI::ShowMenu(UI::Menu::Main);
        m.session().PressNamed("WinningButton");
        m.Play("wait 0.1\n");
        engine::GameObject* screen = UI::Instance->menus[static_cast<size_t>(UI::Menu::Winning)].get();
        ASSERT_NE(screen, nullptr);
        const auto* save = screen->FindChild("SaveButton")->GetComponent<engine::Button>();
        const engine::GameObject* reason = screen->FindChild("SaveReason");
        EXPECT_EQ(save->interactable(), c.dealsAgain);
        EXPECT_EQ(reason->activeSelf(), !c.dealsAgain);
        EXPECT_EQ(reason->GetComponent<engine::Text>()->text, "Not during a tournament match");
        ASSERT_TRUE(m.session().PressLabelled("SAVE & DEAL"));
        m.Play("settle\n");
        if (c.dealsAgain) {
            EXPECT_EQ(Game::Steps(), 0) << "a new deal";
            EXPECT_NE(m.session().Summary()["deck"], deal);
            continue;
        }
        EXPECT_EQ(UI::menuCurrent, UI::Menu::Winning) << "the screen stays, saying why";
        EXPECT_EQ(Game::Steps(), 1);
        EXPECT_EQ(m.Scorev(), score);
        EXPECT_FLOAT_EQ(m.game().TimeAttackTime(), clock) << "held by the screen, not from 3:00 again";
        EXPECT_EQ(m.session().Summary()["deck"], deal);

        // Nor does the calendar's day (its PLAY carries the same offer as SAVE & DEAL).
        Daily::Instance->PlayDaily(DateTime{2024, 3, 7});
        m.Play("settle\n");
        EXPECT_FALSE(Game::isDailyGame);
        EXPECT_EQ(m.session().Summary()["deck"], deal);
    }
}

}  // namespace
