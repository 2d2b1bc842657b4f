#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/Log.h"
#include "match/MatchStart.h"
#include "tournament/Tournament.h"
#include "table/ClosedStack.h"
#include "table/FinalStack.h"
#include "tests/match/MatchPlay.h"

using matchplay::Match;

namespace {

// Places the listed turns on one lane each ("0 0 1" = first card on lane 0, ...), then settles.
std::string Placements(const std::vector<int>& lanes) {
    std::string s;
    for (int lane : lanes) s += "draw\ndrop " + std::to_string(lane) + "\nsettle\n";
    return s;
}

TEST(MatchFlow, TenThenAceOnOneLaneCredits400AndEmptiesTheLane) {
    Match m("10H AS");
    m.Play("draw\ndrop 0\ndraw\ndrop 0\nsettle\n");
    EXPECT_EQ(m.Scorev(), 400);
    EXPECT_EQ(m.game().twentyOnes, 1);
    EXPECT_TRUE(FinalStack::Instance[0]->cards.empty());
    EXPECT_EQ(Game::Steps(), 2);
    EXPECT_EQ(ClosedStack::Instance->CardCount(), 50);
    EXPECT_EQ(m.game().TotalCards, 50);
}

struct LaneCase {
    const char* turns;
    int cards;
    int expectedScore;       // credited once everything has settled (plus a stay where asked)
    bool stay;
    const char* label;       // the lane label before any stay or clear
};

TEST(MatchFlow, LaneTotalsSpecialHandsAndStaysCreditWhatTheRulesSay) {
    const LaneCase cases[] = {
        {"5H AS 10C", 3, 16, true, "16"},    // Five Ace (6/16), then Ten: 16 without the ace
        {"AH AS 10C", 3, 0, false, "0"},     // Ace Ace Ten busts under the one-flag rule
        {"9H AS AC", 3, 400, false, "0"},    // Nine Ace Ace makes 21
        {"2H 3S 4C 5D 7H", 5, 1000, false, "0"},  // five-card 21: 1000 and no 400
        {"7H 7S 7C", 3, 600, false, "0"},         // three Sevens
        {"2H 2S 2C 3D 5H 7C", 6, 400, false, "0"},  // six cards to 21: the plain 400
        {"10H 8S", 2, 18, true, "18"},
        {"2H 3S 4C 5D 3H", 5, 800, true, "17"},  // five-card stay: the popup's +800 only
    };
    for (const LaneCase& c : cases) {
        Match m(c.turns);
        m.Play(Placements(std::vector<int>(static_cast<size_t>(c.cards), 0)));
        if (c.stay) {
            EXPECT_EQ(m.game().Stack1Txt->text, c.label) << c.turns;
            m.Play("stay 0\nsettle\nwait 0.5\n");
        }
        EXPECT_EQ(m.Scorev(), c.expectedScore) << c.turns;
        EXPECT_EQ(Game::Steps(), c.cards) << c.turns;
    }
}

TEST(MatchFlow, ASoftLaneShowsBothTotals) {
    Match m("5H AS");
    m.Play(Placements({0, 0}));
    EXPECT_EQ(m.game().Stack1Txt->text, "6/16");
}

TEST(MatchFlow, StreaksGrowWithEachTwentyOneInARowAndABreakResetsThem) {
    // Three Tens on three lanes, then an Ace on each: three placements in a row make 21.
    Match m("10H 10C 10D AS AD AH 5C");
    m.Play(Placements({0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(m.Scorev(), 400 + 400 + 250 + 400 + 500);
    m.Play(Placements({0}));  // a Five: not a 21, the run is broken
    EXPECT_EQ(m.game().streakCounter, 0);
}

// The second 21 is placed while the first lane still plays its clear: both reports see a run of
// two, and each keeps what it saw although the second overwrites the shared counter.
TEST(MatchFlow, TwoTwentyOnesReportedCloseTogetherBothEarnTheStreakBonus) {
    Match m("10H 10C AS AD");
    m.Play(Placements({0, 1}));
    m.Play("draw\ndrop 0\nwait 0.1\ndraw\ndrop 1\nsettle\n");
    EXPECT_EQ(m.Scorev(), 400 + 250 + 400 + 250);
    EXPECT_EQ(m.game().twentyOnes, 2);
}

TEST(MatchFlow, ABustTakesTenSecondsOffTheClockAboutTwoSecondsLaterAndNoPoints) {
    Match m("10H 9S 5C");
    m.Play(Placements({0, 0}));
    m.Play("draw\ndrop 0\n");
    float before = m.game().TimeAttackTime();
    m.Play("wait 1.5\n");
    EXPECT_GT(m.game().TimeAttackTime(), before - 5);
    m.Play("settle\n");
    EXPECT_LT(m.game().TimeAttackTime(), before - 10);
    EXPECT_GT(m.game().TimeAttackTime(), before - 14);
    EXPECT_EQ(m.Scorev(), 0);
    EXPECT_EQ(m.game().streakCounter, 0);
}

TEST(MatchFlow, ATapOnALaneSendsTheWasteCardThereAndCountsOnePlacement) {
    Match m("10H AS");
    m.Play("draw\nsettle\ntap 2\nsettle\ndraw\ntap 2\nsettle\n");
    EXPECT_EQ(m.Scorev(), 400);
    EXPECT_EQ(Game::Steps(), 2);
    m.Play("draw\ndraw\nsettle\n");  // a second draw while the waste holds a card does nothing
    EXPECT_EQ(ClosedStack::Instance->CardCount(), 49);
}

TEST(MatchFlow, TheEndControlOpensTheWinScreenWithTheTimeBonusAndTheReportGoesOnce) {
    Match m("10H AS");
    m.Play(Placements({0, 0}));
    m.Play("end\nbutton END\n");
    float left = m.game().TimeAttackTime();
    EXPECT_EQ(m.game().FinalScore, 400 + 10 * static_cast<int>(std::ceil(left)));
    m.Play("submit\n");
    ASSERT_EQ(m.session().reported().size(), 1u);
    EXPECT_EQ(m.session().reported()[0], m.session().Summary()["finalScore"].get<int>());
    m.Play("submit\nwait 0.5\n");
    EXPECT_EQ(m.session().reported().size(), 1u);
}

// Ending while a bust's 10 s still fly to the clock: they are taken before the time bonus,
// and the clock stays where the report left it. A record of the rules before keeps them.
TEST(MatchFlow, EndingRightAfterABustStillCostsItsTenSeconds) {
    for (int rules : {matchstart::kRulesSecond, matchstart::kRulesThird}) {
        SCOPED_TRACE(rules);
        Match m("10H 9S 5C");
        matchstart::SetRules(rules);
        m.Play(Placements({0, 0}));
        m.Play("draw\ndrop 0\nwait 1\n");  // the bust's -10 s is on its way
        const float before = m.game().TimeAttackTime();
        m.Play("end\nbutton END\n");
        const int bonus = m.game().FinalScore;
        const float after = rules == matchstart::kRulesThird ? before - 10 : before;
        EXPECT_NEAR(bonus, 10 * std::ceil(after), 10);
        m.Play("submit\nsettle\nwait 3\n");
        EXPECT_EQ(m.session().reported(), std::vector<int>{bonus});
        if (rules == matchstart::kRulesThird) {
            EXPECT_NEAR(m.game().TimeAttackTime(), after, 0.5) << "taken once, not again";
        }
    }
}

TEST(MatchFlow, TheTimeOutEndsInLossWithoutBonusAndDeletesTheSavedGame) {
    Match m("10H AS");
    m.Play(Placements({0, 0}));
    m.Play("wait 181\n");
    EXPECT_EQ(Game::state, Game::State::Loss);
    EXPECT_TRUE(engine::Log::Contains("Timesupppp"));
    m.Play("wait 4.5\n");
    EXPECT_TRUE(engine::Log::Contains("TimeAttackLoss"));
    EXPECT_TRUE(engine::Log::Contains("Deleting End"));
    EXPECT_EQ(m.game().FinalScore, 400);
}

TEST(MatchFlow, ANewDealInTheSameSceneStartsFromZeroWithOneClock) {
    Match m("10H AS");
    m.Play(Placements({0, 0}));
    ASSERT_EQ(m.Scorev(), 400);
    m.game().NewGame(true);
    m.Play("wait 0.5\n");
    m.game().NewGame(true);  // a second deal before the first one's clock start
    EXPECT_EQ(m.Scorev(), 0);
    EXPECT_EQ(m.game().twentyOnes, 0);
    EXPECT_EQ(m.game().TotalCards, 52);
    EXPECT_EQ(m.game().ScoreValueTxt->text, "0");
    m.Play("wait 2.5\n");
    EXPECT_EQ(m.session().engine().routines().RunningCount(), 2u);  // one of each clock
    EXPECT_LT(m.game().TimeAttackTime(), 180);
}

}  // namespace

namespace {

// The 21 and the bust share one flying text: the bust rewrites it to "-10" while the 21's
// "+400" is still on its way. The 21 must still credit its 400 and the bust only cost time.
TEST(MatchFlow, OverlappingTwentyOneAndBustEachCreditWhatTheirOwnPopupShowed) {
    Match m("10H 10C 9S AS 5D");
    m.Play(Placements({0, 1, 1}));
    float before = m.game().TimeAttackTime();
    m.Play("draw\ndrop 0\ndraw\ndrop 1\nsettle\n");
    EXPECT_EQ(m.Scorev(), 400);
    EXPECT_EQ(m.game().twentyOnes, 1);
    EXPECT_LT(m.game().TimeAttackTime(), before - 10);
}

}  // namespace

#include <filesystem>
#include <fstream>

#include "screens/hud/UI.h"
#include "table/Card.h"
#include "table/OpenedStack.h"

namespace {

// Every card but the last four is stayed alone on lane 0; then 4H and 10H make 14 on lane 1 and
// QH and KH make 20 on lane 2. The 52nd placement ends the match and both lanes are stayed.
TEST(MatchFlow, TheLastPlacementEndsTheMatchCreditingTheOpenLanesBeforeTheWinScreen) {
    const std::set<std::string> last = {"4H", "10H", "QH", "KH"};
    std::string turns;
    int staysOnLaneZero = 0;
    const char* ranks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    for (const char* suit : {"C", "D", "H", "S"}) {
        for (int r = 0; r < 13; ++r) {
            std::string card = std::string(ranks[r]) + suit;
            if (last.count(card)) continue;
            turns += card + " ";
            staysOnLaneZero += r == 0 ? 11 : std::min(r + 1, 10);
        }
    }
    Match m(turns);
    std::string play;
    for (int i = 0; i < 48; ++i) play += "draw\ndrop 0\nsettle\nstay 0\n";
    play += "draw\ndrop 1\ndraw\ndrop 1\ndraw\ndrop 2\nsettle\ndraw\ndrop 2\n";
    m.Play(play);
    EXPECT_EQ(Game::Steps(), 52);
    m.Play("wait 1\n");
    EXPECT_EQ(Game::state, Game::State::Game);  // the 2 seconds before GameWon
    m.Play("wait 1.2\n");
    EXPECT_EQ(Game::state, Game::State::Win);
    m.Play("wait 3.2\n");
    ASSERT_TRUE(UI::Instance->finishPopUp->activeSelf());
    EXPECT_EQ(m.Scorev(), staysOnLaneZero + 14 + 20);
    int bonus = m.game().FinalScore - m.Scorev();
    EXPECT_GT(bonus, 0);
    EXPECT_EQ(bonus % 10, 0);
    EXPECT_TRUE(engine::Log::Contains(" final score including time bonus " +
                                      std::to_string(m.game().FinalScore)));
}

TEST(MatchFlow, TheTimeOutShowsZeroThenTheBannerAfterASecondThenTheLossThreeSecondsLater) {
    Match m("10H AS");
    m.Play(Placements({0, 0}));
    std::ofstream(m.dataFolder() + "/Card7.json") << "{}";
    std::ofstream(m.dataFolder() + "/Card52.json") << "{}";
    auto& session = m.session();
    for (int i = 0; i < 200 * 64 && Game::state != Game::State::Loss; ++i) session.Frame();
    ASSERT_EQ(Game::state, Game::State::Loss);
    EXPECT_EQ(m.game().timeText->text, "0:00");
    EXPECT_TRUE(m.game().TouchBlocker->activeSelf());
    EXPECT_FALSE(m.game().TimesUpImg->gameObject().activeSelf());
    m.Play("wait 1.05\n");
    EXPECT_TRUE(m.game().TimesUpImg->gameObject().activeSelf());
    m.Play("wait 2.9\n");
    EXPECT_FALSE(engine::Log::Contains("TimeAttackLoss"));
    m.Play("wait 0.2\n");
    EXPECT_TRUE(engine::Log::Contains("TimeAttackLoss"));
    EXPECT_FALSE(std::filesystem::exists(m.dataFolder() + "/Card7.json"));
    EXPECT_TRUE(std::filesystem::exists(m.dataFolder() + "/Card52.json"));
    EXPECT_TRUE(UI::Instance->finishPopUp->activeSelf());
    EXPECT_EQ(m.game().FinalScore, 400);
}

TEST(MatchFlow, SwitchingTheHandModeTwiceLeavesEveryPileAndCardWhereItWas) {
    Match m("10H 9C 5S");
    m.Play(Placements({0, 1}) + "draw\nsettle\n");
    std::vector<std::pair<engine::RectTransform*, engine::Vector2>> before;
    for (const auto& lane : FinalStack::Instance) before.push_back({&lane->Rect(), lane->Rect().anchoredPosition});
    before.push_back({&OpenedStack::Instance->Rect(), OpenedStack::Instance->Rect().anchoredPosition});
    before.push_back({&ClosedStack::Instance->Rect(), ClosedStack::Instance->Rect().anchoredPosition});
    for (const auto& card : Card::cards) before.push_back({card->rect.get(), card->rect->anchoredPosition});
    m.game().SwitchHandMode();
    EXPECT_TRUE(m.game().IsLeftHandMode());
    EXPECT_EQ(FinalStack::Instance[0]->Rect().anchoredPosition.x, 320);
    m.game().SwitchHandMode();
    for (const auto& [rect, position] : before) EXPECT_EQ(rect->anchoredPosition, position);
}

}  // namespace
