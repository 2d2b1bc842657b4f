#include <gtest/gtest.h>

#include "engine/Log.h"
#include "platform/Tournament.h"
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
    m.Play("end\n");
    float left = m.game().TimeAttackTime();
    EXPECT_EQ(m.game().FinalScore, 400 + 10 * static_cast<int>(std::ceil(left)));
    m.Play("submit\n");
    ASSERT_EQ(m.session().reported().size(), 1u);
    EXPECT_EQ(m.session().reported()[0], m.session().Summary()["finalScore"].get<int>());
    m.Play("submit\nwait 0.5\n");
    EXPECT_EQ(m.session().reported().size(), 1u);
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
