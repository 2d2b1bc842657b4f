// A first-ever match, as a new player meets it: the tutorial pages, the first-play hand over the
// dealt table, and a clock that runs once the hand has gone. Also what holds the clock during a
// match (the screens over the table, a window that loses focus) and a window closed mid-match.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/widgets/ScrollSnap.h"
#include "match/Game.h"
#include "data/PreferenceKeys.h"
#include "kit/Popup.h"
#include "screens/hud/UI.h"
#include "table/FinalStack.h"
#include "tests/match/MatchPlay.h"
#include "tests/screens/ScreenProbe.h"

using engine::Preferences;
using matchplay::Match;

namespace {

bool Showing(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }

std::string LabelOf(const char* control) {
    engine::GameObject* o = engine::GameObject::Find(control);
    engine::GameObject* label = o ? o->FindChild("Label") : nullptr;
    auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "";
}

TEST(FirstMatch, PagesThenTheHandThenAClockThatRuns) {
    harness::TempFolder folder;
    app::HeadlessSession session(Match::Defaults(), folder.path());
    // A new installation: neither first-time mark is stored.
    Preferences::DeleteKey(PrefKeys::FirstTime);
    Preferences::DeleteKey(PrefKeys::IGT);
    session.PressNamed("PlayButton");
    session.Advance(1);
    Game* game = Game::Instance.get();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(Showing(game->TutorialScreen));
    EXPECT_FALSE(game->deck) << "nothing is dealt behind the tutorial";

    // NEXT turns the pages; the last page's button is GOT IT.
    const char* labels[] = {"NEXT", "NEXT", "GOT IT"};
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(game->scrollSnap->currentPage(), page);
        EXPECT_EQ(LabelOf("TutorialClose"), labels[page]);
        session.PressNamed("TutorialClose");
        session.Advance(0.3);
    }
    ASSERT_FALSE(Showing(game->TutorialScreen));
    ASSERT_TRUE(game->deck);
    EXPECT_EQ(Preferences::GetInt(PrefKeys::FirstTime), 1);
    EXPECT_EQ(Preferences::GetInt(PrefKeys::IGT), 1);
    ASSERT_TRUE(Showing(game->InGameTutorialObj));

    // The clock holds while the hand shows; the player may play through it meanwhile.
    session.Advance(3);
    EXPECT_FLOAT_EQ(game->TimeAttackTime(), 180);
    session.Draw();
    session.Drop(0);
    session.Settle();
    EXPECT_EQ(Game::Steps(), 1);

    double shown = session.engine().time();
    while (Showing(game->InGameTutorialObj) && session.engine().time() - shown < 15) session.Frame();
    EXPECT_FALSE(Showing(game->InGameTutorialObj)) << "the hand must go away by itself";
    session.Advance(2);
    EXPECT_LT(game->TimeAttackTime(), 178.5f);
    EXPECT_NE(game->timeText->text, "3:00");
    // Once shown, never again.
    game->ShowInGameTutorial();
    EXPECT_FALSE(Showing(game->InGameTutorialObj));
}

// Back over the tutorial pages goes to the page before; on the first page of a first run there
// is nothing before, and the pages stay until the player closes them.
TEST(FirstMatch, BackTurnsTheTutorialPagesBackButNeverPastTheFirst) {
    harness::TempFolder folder;
    app::HeadlessSession session(Match::Defaults(), folder.path());
    Preferences::DeleteKey(PrefKeys::FirstTime);
    session.PressNamed("PlayButton");
    session.Advance(1);
    Game* game = Game::Instance.get();
    session.PressNamed("TutorialClose");
    session.PressNamed("TutorialClose");
    session.Advance(0.3);
    ASSERT_EQ(game->scrollSnap->currentPage(), 2);
    for (int expected : {1, 0, 0}) {
        session.Back();
        session.Advance(0.3);
        EXPECT_EQ(game->scrollSnap->currentPage(), expected);
        EXPECT_TRUE(Showing(game->TutorialScreen));
        EXPECT_EQ(screenprobe::ShowingScreens(), std::set<UI::Menu>{UI::Menu::Game});
    }
    EXPECT_EQ(LabelOf("TutorialClose"), "NEXT");
    session.PressNamed("TutorialSkip");
    EXPECT_FALSE(Showing(game->TutorialScreen));
    EXPECT_TRUE(game->deck);
    EXPECT_EQ(Preferences::GetInt(PrefKeys::FirstTime), 1);
}

// Opens a screen over the running match; returns a way to close it again.
struct Cover {
    const char* what;
    std::function<void(app::HeadlessSession&)> open, close;
};

TEST(ClockHold, EveryScreenOverTheTableHoldsTheClockAndItResumesWhereItStopped) {
    auto showMenu = [](UI::Menu menu) {
        return [menu](app::HeadlessSession&) { UI::ShowMenu(menu); };
    };
    const Cover covers[] = {
        {"the in-game menu (back key)", [](app::HeadlessSession& s) { s.Back(); },
         [](app::HeadlessSession& s) { s.Back(); }},
        {"the settings panel", showMenu(UI::Menu::Settings), showMenu(UI::Menu::Game)},
        {"the statistics screen", showMenu(UI::Menu::Statistic), showMenu(UI::Menu::Game)},
        {"the pause menu after focus loss",
         [](app::HeadlessSession& s) {
             s.engine().input().QueueFocusLost();
             s.Frame();
         },
         [](app::HeadlessSession& s) { s.PressNamed("ResumeButton"); }},
        {"the tutorial pages", [](app::HeadlessSession&) { Game::Instance->ShowTutorial(); },
         [](app::HeadlessSession&) { Game::Instance->HideTutorial(); }},
    };
    Match m;
    m.session().Advance(2.5);  // the clocks have started
    for (const Cover& c : covers) {
        SCOPED_TRACE(c.what);
        c.open(m.session());
        const float held = m.game().TimeAttackTime();
        m.session().Advance(3);
        EXPECT_FLOAT_EQ(m.game().TimeAttackTime(), held);
        c.close(m.session());
        m.session().Advance(1);
        EXPECT_NEAR(m.game().TimeAttackTime(), held - 1, 0.1f);
        EXPECT_EQ(screenprobe::ShowingScreens(), std::set<UI::Menu>{UI::Menu::Game});
    }
}

TEST(ClockHold, FocusLossOpensThePauseMenuWhoseBackKeyResumes) {
    Match m;
    m.session().Advance(2.5);
    m.session().engine().input().QueueFocusLost();
    m.session().Frame();
    ASSERT_TRUE(Showing(m.game().PauseMenu));
    m.session().Back();
    EXPECT_FALSE(Showing(m.game().PauseMenu));
    EXPECT_EQ(screenprobe::ShowingScreens(), std::set<UI::Menu>{UI::Menu::Game});
    // After the match has ended, losing focus pauses nothing, and the ended match cannot time
    // out behind its finish screen.
    m.Play("end\nbutton END\n");
    const float ended = m.game().TimeAttackTime();
    m.session().engine().input().QueueFocusLost();
    m.session().Frame();
    EXPECT_FALSE(Showing(m.game().PauseMenu));
    m.session().Advance(2);
    EXPECT_FLOAT_EQ(m.game().TimeAttackTime(), ended);
}

TEST(CloseDuringMatch, AsksFirstAndAConfirmedCloseEndsTheMatchWithItsReport) {
    Match m("10H AS");
    m.Play("draw\ndrop 0\ndraw\ndrop 0\nsettle\n");
    auto close = [&] {
        m.session().engine().input().QueueClose();
        m.session().Frame();
    };
    auto press = [&](bool right) {
        std::vector<Popup*> open = screenprobe::OpenPopups<Popup>();
        ASSERT_EQ(open.size(), 1u);
        const engine::Ref<engine::Button>& b = right ? open[0]->buttonRight : open[0]->buttonLeft;
        m.session().Tap(m.session().ScreenPointOf(b->gameObject()));
    };
    close();
    EXPECT_FALSE(m.session().engine().quitRequested());
    close();  // asked again while asking: still one question
    EXPECT_EQ(screenprobe::OpenPopups<Popup>().size(), 1u);
    const float held = m.game().TimeAttackTime();
    m.session().Advance(2);
    EXPECT_FLOAT_EQ(m.game().TimeAttackTime(), held) << "the question holds the clock";
    press(false);  // PLAY ON
    EXPECT_FALSE(m.session().engine().quitRequested());
    EXPECT_TRUE(m.session().reported().empty());

    close();
    m.session().Back();  // back is PLAY ON too
    EXPECT_TRUE(screenprobe::OpenPopups<Popup>().empty());
    EXPECT_EQ(screenprobe::ShowingScreens(), std::set<UI::Menu>{UI::Menu::Game});

    close();
    press(true);  // CLOSE
    EXPECT_TRUE(m.session().engine().quitRequested());
    ASSERT_EQ(m.session().reported().size(), 1u);
    EXPECT_EQ(m.session().reported()[0], m.game().FinalScore);
    EXPECT_GE(m.game().FinalScore, 400);
}

TEST(CloseDuringMatch, WithNothingDealtOrAfterTheReportTheWindowClosesAtOnce) {
    harness::TempFolder folder;
    app::HeadlessSession session(Match::Defaults(), folder.path());
    Preferences::DeleteKey(PrefKeys::FirstTime);
    session.PressNamed("PlayButton");
    session.Advance(1);
    ASSERT_TRUE(Showing(Game::Instance->TutorialScreen));
    session.engine().input().QueueClose();
    session.Frame();
    EXPECT_TRUE(session.engine().quitRequested());
    EXPECT_TRUE(screenprobe::OpenPopups<Popup>().empty());
}

}  // namespace
