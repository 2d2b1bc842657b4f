#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/harness/ScopedEnv.h"

#include <cmath>
#include <set>
#include <string>
#include <thread>

#include "engine/Log.h"
#include "kit/Popup.h"
#include "match/Game.h"
#include "screens/hud/UI.h"
#include "tests/match/MatchPlay.h"
#include "tests/screens/ScreenProbe.h"

using matchplay::Match;
using Menu = UI::Menu;
using screenprobe::ShowingScreens;

namespace {

std::string MenuName(Menu m) {
    return std::to_string(static_cast<int>(m));
}

TEST(ScreenFlow, TheBackKeyGoesToTheMenuAndFromTheMenuOrTheDealSettingsBackToTheTable) {
    struct Case {
        Menu from;
        Menu to;
        std::set<Menu> showing;
    };
    const Case cases[] = {
        {Menu::Game, Menu::Main, {Menu::Main, Menu::Game}},
        {Menu::Main, Menu::Game, {Menu::Game}},
        {Menu::Shop, Menu::Main, {Menu::Main, Menu::Game}},
        {Menu::Winning, Menu::Game, {Menu::Game}},
        {Menu::Settings, Menu::Main, {Menu::Main, Menu::Game}},
        {Menu::Statistic, Menu::Main, {Menu::Main, Menu::Game}},
    };
    Match m;
    ASSERT_EQ(UI::menuCurrent, Menu::Game) << "the scene opens on the table";
    for (const Case& c : cases) {
        UI::ShowMenu(c.from);
        m.Play("back\n");
        EXPECT_EQ(UI::menuCurrent, c.to) << "back from " << MenuName(c.from);
        EXPECT_EQ(ShowingScreens(), c.showing) << "back from " << MenuName(c.from);
    }
}

TEST(ScreenFlow, OnlyTheMenuAndTheSettingsLeaveTheTableShowingBeneath) {
    Match m;
    for (int id = 0; id < UI::kMenuCount; ++id) {
        const Menu menu = static_cast<Menu>(id);
        if (menu == Menu::DailyChallenge) continue;  // asks the network; tested below
        UI::Instance->ShowMenu(id);
        std::set<Menu> expected{menu};
        if (menu == Menu::Main || menu == Menu::Settings) expected.insert(Menu::Game);
        EXPECT_EQ(ShowingScreens(), expected) << "screen " << id;
        EXPECT_EQ(UI::menuCurrent, menu) << "screen " << id;
    }
}

TEST(ScreenFlow, TheMenuButtonsOpenTheirScreensAndBackButtonsReturnToTheMenu) {
    Match m;
    m.Play("back\n");
    m.session().PressNamed("ShopMenuButton");
    EXPECT_EQ(UI::menuCurrent, Menu::ShopMenu);
    m.session().PressNamed("CardBacksButton");
    EXPECT_EQ(ShowingScreens(), std::set<Menu>{Menu::Shop});
    m.session().PressNamed("BackButton");
    EXPECT_EQ(UI::menuCurrent, Menu::Main);
    m.session().PressNamed("GameButton");
    EXPECT_EQ(ShowingScreens(), std::set<Menu>{Menu::Game});
}

// A phone has no Escape: the table's MENU does what back does there, and the clock holds under
// the menu.
TEST(ScreenFlow, TheTablesMenuControlOpensTheMenuAndHoldsTheClock) {
    Match m;
    m.Play("wait 3\nbutton MENU\n");
    ASSERT_EQ(UI::menuCurrent, Menu::Main);
    EXPECT_EQ(ShowingScreens(), (std::set<Menu>{Menu::Main, Menu::Game}));
    const float held = Game::Instance->TimeAttackTime();
    m.Play("wait 5\n");
    EXPECT_FLOAT_EQ(Game::Instance->TimeAttackTime(), held);
    m.Play("button RESUME\nwait 1\n");
    EXPECT_EQ(UI::menuCurrent, Menu::Game);
    EXPECT_LT(Game::Instance->TimeAttackTime(), held);
}

// A stray tap on END ended a match with most of its clock left: END asks first, with what the
// match would score, and the clock holds while it asks.
TEST(ScreenFlow, EndAsksFirstAndOnlyItsEndEndsTheMatch) {
    struct Case {
        const char* answer;  // after "end"
        bool ends;
    };
    const Case cases[] = {{"button PLAY ON\n", false}, {"back\n", false}, {"button END\n", true}};
    for (const Case& c : cases) {
        Match m("10H AS");
        m.Play("draw\ndrop 0\ndraw\ndrop 0\nsettle\nwait 3\nend\n");
        const auto open = screenprobe::OpenPopups<Popup>();
        ASSERT_EQ(open.size(), 1u) << c.answer;
        const float clock = m.game().TimeAttackTime();
        const int bonus = 10 * static_cast<int>(std::ceil(clock));
        EXPECT_EQ(open.front()->textMain->text,
                  "End the match?\n" + std::to_string(m.game().Scorev) + " points\n+ time bonus " +
                      std::to_string(bonus / 1000) + "," + std::to_string(bonus % 1000))
            << c.answer;
        m.Play("wait 2\n");
        EXPECT_FLOAT_EQ(m.game().TimeAttackTime(), clock) << "the clock holds while it asks";
        EXPECT_FALSE(UI::Instance->finishPopUp->activeSelf()) << c.answer;
        m.Play(c.answer);
        m.Play("wait 1\n");
        EXPECT_EQ(UI::Instance->finishPopUp->activeSelf(), c.ends) << c.answer;
        EXPECT_TRUE(screenprobe::OpenPopups<Popup>().empty()) << c.answer;
        if (c.ends) {
            EXPECT_EQ(m.game().FinalScore, m.game().Scorev + bonus);
        } else {
            EXPECT_LT(m.game().TimeAttackTime(), clock) << "play goes on: " << c.answer;
        }
    }
}

TEST(ScreenFlow, AScreenNumberOutsideTheMenuIsRefusedAndChangesNothing) {
    Match m;
    for (int id : {-1, UI::kMenuCount, 99}) {
        UI::Instance->ShowMenu(id);
        EXPECT_EQ(UI::menuCurrent, Menu::Game) << id;
        EXPECT_EQ(ShowingScreens(), std::set<Menu>{Menu::Game}) << id;
    }
    EXPECT_TRUE(engine::Log::Contains("ShowMenu: there is no screen 99", engine::LogLevel::Error));
}

// Without this, back on the finish screen hid the report control for good: a completed match
// could then never be reported.
TEST(ScreenFlow, TheBackKeyLeavesTheFinishScreenAndItsReportInPlace) {
    Match m("10H AS");
    m.Play("draw\ndrop 0\ndraw\ndrop 0\nsettle\nend\nbutton END\nback\n");
    ASSERT_TRUE(UI::Instance->finishPopUp->activeSelf());
    EXPECT_EQ(UI::menuCurrent, Menu::Game);
    m.Play("submit\n");
    ASSERT_EQ(m.session().reported().size(), 1u);
}

TEST(ScreenFlow, AnyScreenChangeClosesTheFinishScreen) {
    Match m;
    m.Play("end\nbutton END\n");
    ASSERT_TRUE(UI::Instance->finishPopUp->activeSelf());
    UI::ShowMenu(Menu::Main);
    EXPECT_FALSE(UI::Instance->finishPopUp->activeSelf());
}


using harness::ScopedEnv;

// Binds a new socket to a free port of 127.0.0.1 and returns that port.
int BindLoopback(int fd) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    return ntohs(a.sin_port);
}

std::string PingAddress(int port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/ping";
}

// A page on 127.0.0.1 that answers every request with 200 until it goes.
class ReachablePage {
public:
    ReachablePage() : fd_(socket(AF_INET, SOCK_STREAM, 0)), port_(BindLoopback(fd_)) {
        listen(fd_, 4);
        thread_ = std::thread([fd = fd_] {
            for (int client; (client = accept(fd, nullptr, nullptr)) >= 0; close(client)) {
                char request[2048];
                (void)recv(client, request, sizeof request, 0);
                const char answer[] =
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
                (void)send(client, answer, sizeof answer - 1, 0);
            }
        });
    }
    ~ReachablePage() {
        shutdown(fd_, SHUT_RDWR);  // wakes the waiting accept
        thread_.join();
        close(fd_);
    }
    std::string url() const { return PingAddress(port_); }

private:
    int fd_;
    int port_;
    std::thread thread_;
};

// A port on 127.0.0.1 on which nobody listens: taken from the system, then given back.
std::string ClosedAddress() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int port = BindLoopback(fd);
    close(fd);
    return PingAddress(port);
}

TEST(ScreenFlow, TheDailyChallengeOfflineShowsTheMenuWithTheInternetPopup) {
    ScopedEnv offline("CARDIVO_REACHABILITY_URL", ClosedAddress());
    Match m;
    m.Play("back\n");
    m.session().PressNamed("DailyChallengeButton");
    EXPECT_EQ(UI::menuCurrent, Menu::Main);
    EXPECT_EQ(ShowingScreens(), (std::set<Menu>{Menu::Main, Menu::Game}));
    auto popups = screenprobe::OpenPopups<Popup>();
    ASSERT_EQ(popups.size(), 1u);
    Popup& popup = *popups[0];
    EXPECT_EQ(popup.textMain->text, "Please, connect to the Internet...");
    EXPECT_EQ(popup.textLeft->text, "Ok");
    EXPECT_FALSE(popup.buttonRight) << "no right button";
    EXPECT_EQ(popup.buttonLeft->rectTransform().anchoredPosition.x, 0);

    m.session().PressNamed("LeftButton");
    EXPECT_TRUE(screenprobe::OpenPopups<Popup>().empty());
    EXPECT_EQ(UI::menuCurrent, Menu::Main);
}

TEST(ScreenFlow, TheDailyChallengeOnlineStaysOnItsScreen) {
    ReachablePage page;
    ScopedEnv online("CARDIVO_REACHABILITY_URL", page.url());
    Match m;
    UI::ShowMenu(Menu::DailyChallenge);
    EXPECT_EQ(UI::menuCurrent, Menu::DailyChallenge);
    EXPECT_EQ(ShowingScreens(), std::set<Menu>{Menu::DailyChallenge});
    EXPECT_TRUE(screenprobe::OpenPopups<Popup>().empty());
}

struct AutoPopUp : ::testing::Test {
    Match m;
    UI& ui = *UI::Instance;
    float restY = 0;

    // The scene slides the popup in; this system only slides it out.
    void SlideIn() {
        ui.autoPopUp->rectTransform().anchoredPosition.y += 250;
        restY = ui.autoPopUp->rectTransform().anchoredPosition.y;
        ui.autoPopUpState = UI::PositionState::End;
    }
    float y() const { return ui.autoPopUp->rectTransform().anchoredPosition.y; }
};

TEST_F(AutoPopUp, CloseSlidesItDown250InAboutAThirdOfASecondStayingEndMeanwhile) {
    SlideIn();
    m.session().PressNamed("CloseAutoPopUp");
    m.session().Advance(0.15);
    EXPECT_EQ(ui.autoPopUpState, UI::PositionState::End);
    EXPECT_LT(y(), restY);
    ui.HideAutoPopUp();  // a second press while it slides
    m.session().Advance(0.3);
    EXPECT_EQ(ui.autoPopUpState, UI::PositionState::Start);
    EXPECT_NEAR(y(), restY - 250, 0.5);
}

TEST_F(AutoPopUp, HidingDoesNothingUnlessItIsShown) {
    const float before = y();
    for (UI::PositionState s : {UI::PositionState::Start, UI::PositionState::Movement}) {
        ui.autoPopUpState = s;
        ui.HideAutoPopUp();
        m.session().Advance(0.5);
        EXPECT_EQ(y(), before);
        EXPECT_EQ(ui.autoPopUpState, s);
    }
}

}  // namespace
