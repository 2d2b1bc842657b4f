#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/hud/UI.h"
#include "tests/table/TableScene.h"

using tabletest::kLaneX;
using tabletest::kLaneY;
using tabletest::Table;

namespace {

// Searches the registry by number and suit. It returns null when no live card matches, and callers
// dereference the result at once, so the cards must have been dealt and not destroyed.
Card* CardNamed(const std::string& notation) {
    const GameLogic::CardSerialized wanted = tabletest::ParseCards(notation).front();
    for (const engine::Ref<Card>& card : Card::cards)
        if (card && static_cast<int>(card->cardData.number) == wanted.number &&
            static_cast<int>(card->cardData.suit) == wanted.suit)
            return card.get();
    return nullptr;
}

// One placement and what the lane must show right after it; a row of these forms one hand.
struct TotalStep {
    const char* card;
    int total;
    bool hasAce;
    const char* label;
};

TEST(LaneTotal, AcesCount11UntilTheOneFlagLowersOne) {
    const std::vector<std::vector<TotalStep>> cases = {
        {{"10H", 10, false, "10"}, {"AS", 21, false, "21"}},
        {{"5H", 5, false, "5"}, {"AS", 16, true, "6/16"}, {"10C", 16, false, "16"}},
        {{"AH", 11, true, "1/11"}, {"AS", 12, false, "12"}, {"10C", 22, false, "22"}},
        {{"9H", 9, false, "9"}, {"AS", 20, true, "10/20"}, {"AC", 21, false, "21"}},
        {{"KH", 10, false, "10"}, {"QS", 20, false, "20"}, {"JD", 30, false, "30"}},
    };
    Table t;
    t.Deal("");
    FinalStack& lane = t.lane(0);  // scored directly: its list stays empty, so nothing collapses
    for (const auto& steps : cases) {
        // The total, the flag and the label carry over between placements, so each hand has to
        // start from an emptied lane.
        lane.EmptyForNewDeal();
        t.game().streakCounter = 5;
        std::string trail;
        for (const TotalStep& step : steps) {
            trail += std::string(step.card) + " ";
            lane.StackScoreCal(*CardNamed(step.card));
            EXPECT_EQ(lane.stackScore, step.total) << trail;
            EXPECT_EQ(lane.hasAce, step.hasAce) << trail;
            EXPECT_EQ(t.game().Stack1Txt->text, step.label) << trail;
            // Only a card that makes 21 carries the run on; any other placement breaks it.
            EXPECT_EQ(t.game().streakCounter, step.total == 21 ? 6 : 0) << trail;
            // Each step changes the run, so it is put back to 5 to judge the next card on its own.
            t.game().streakCounter = 5;
        }
    }
}

// One hand played into a single lane and the state expected once it is cleared. An empty line
// means that no log text is checked.
struct Outcome {
    const char* turns;
    bool stay;
    const char* clip;  // the lane's clear animation, "Idle" for a gathering
    int credited;
    float clock;
    int twentyOnes;
    const char* line;
    int stayReports;       // StayScoreUpdate calls
    int twentyOneReports;  // MainScoreUpdate calls
};

TEST(LaneOutcome, EachClearedLaneIsReportedOnceWithWhatItIsWorth) {
    // The credit depends on the kind of hand, not just on 21: two cards making 21 give 400, five
    // give 1000 and three sevens 600. A five-card Stay gives 800, while a plain Stay gives its own
    // total, 10 + 8 = 18. The bust at 24 credits nothing and takes 10 from the clock.
    const Outcome cases[] = {
        {"10H AS", false, "Success", 400, 180, 1, "No-Bonus will show 21 Image", 0, 1},
        {"2H 3S 4C 5D 7H", false, "Success", 1000, 180, 1, "5 cards + 21 = 1000pts", 0, 1},
        {"7H 7S 7C", false, "Success", 600, 180, 1, "777 = 600pts 0", 0, 1},
        {"2H 2S 2C 3D 5H 7C", false, "Success", 400, 180, 1, "card score is Vip-21 400", 0, 1},
        {"10H 8S", true, "Idle", 18, 180, 0, "cards + stay ", 1, 0},
        {"2H 3S 4C 5D 3H", true, "Idle", 800, 180, 0, "5 cards + stay = 800pts", 1, 0},
        {"10H 9S 5C", false, "Fail", 0, 170, 0, "", 0, 0},
    };
    for (const Outcome& c : cases) {
        SCOPED_TRACE(c.turns);
        Table t;
        t.Deal(c.turns);
        const int count = static_cast<int>(tabletest::ParseCards(c.turns).size());
        // The last card is drawn and tapped separately, so that the collapse it sets off can be
        // watched from its start.
        t.Place(std::vector<int>(static_cast<size_t>(count - 1), 0));
        t.Draw();
        t.TapLane(0);
        // The lane's list is empty after the clear, so the cards are noted while they are still in
        // it.
        std::vector<Card*> laneCards;
        for (const engine::Ref<Card>& card : t.lane(0).cards) laneCards.push_back(card.get());
        if (c.stay) {
            // The last card has to be scored before the Stay, and the run is set afterwards
            // because that placement changes it.
            t.Settle();
            t.game().streakCounter = 3;  // a stay leaves the run alone
            t.PressStay(0);
        }
        ASSERT_TRUE(t.h.RunUntil([&] { return t.lane(0).isCollapsing(); }));
        // The clip is read one frame into the collapse, before Settle runs it to the end.
        t.h.Frame();
        EXPECT_EQ(t.lane(0).animator->currentState(), c.clip);
        ASSERT_TRUE(t.Settle());

        EXPECT_EQ(t.game().Scorev, c.credited);
        EXPECT_FLOAT_EQ(t.game().TimeAttackTime(), c.clock);
        EXPECT_EQ(t.game().twentyOnes, c.twentyOnes);
        if (*c.line) {
            EXPECT_TRUE(t.h.Logged(c.line));
        }
        // Counts rather than mere presence, so a clear reported twice fails too.
        EXPECT_EQ(t.h.LogCount("stck id 0"), c.stayReports);
        EXPECT_EQ(t.h.LogCount("Local streak counter - 1"), c.twentyOneReports);
        EXPECT_EQ(Game::Steps(), count);
        EXPECT_EQ(t.lane(0).CardCount(), 0);
        EXPECT_EQ(t.lane(0).stackScore, 0);
        EXPECT_EQ(t.game().Stack1Txt->text, "0");
        if (c.stay) {
            EXPECT_EQ(t.game().streakCounter, 3);
            for (Card* card : laneCards) {  // gathered on the lane's first place, then gone
                EXPECT_EQ(card->rect->anchoredPosition, (engine::Vector2{kLaneX[0], kLaneY}));
                EXPECT_EQ(card->rect->localScale, (engine::Vector3{0, 0, 0}));
            }
        }
    }
}

struct Lanes : ::testing::Test {
    Table t;
    // Turns the stock's top card and sends it to a lane at once, without waiting for anything.
    Card* QuickPlace(int lane) {
        // The card is taken before the tap, because turning it makes another card the stock's top.
        Card* card = t.StockTop();
        t.h.TapOn(card->gameObject());
        t.TapLane(lane);
        return card;
    }
};

TEST_F(Lanes, ACardPlacedWhileTheLaneIsAnimatedAwayStartsTheLaneAfresh) {
    t.Deal("10H AS 5C");
    t.Place({0});
    t.Draw();
    t.TapLane(0);
    ASSERT_TRUE(t.h.RunUntil([&] { return t.lane(0).isCollapsing(); }));
    Card* five = t.Draw();
    t.TapLane(0);
    ASSERT_TRUE(t.lane(0).isCollapsing());
    EXPECT_EQ(five->cardsStack(), &t.lane(0));  // on its way to the lane...
    EXPECT_EQ(t.lane(0).IndexOf(*five), -1);    // ...but kept out of the collapse
    EXPECT_EQ(Game::Steps(), 3);                // and counted, once

    ASSERT_TRUE(t.Settle());
    // The 400 belongs to 10H and AS alone. 5C must neither change that hand nor be cleared with
    // it, and ends as the lane's first card with a total of 5.
    EXPECT_EQ(t.game().Scorev, 400);
    EXPECT_EQ(t.game().twentyOnes, 1);
    EXPECT_EQ(Table::CardsOf(t.lane(0)), "5C");
    EXPECT_EQ(five->rect->anchoredPosition, (engine::Vector2{kLaneX[0], kLaneY}));
    EXPECT_EQ(five->rect->localScale, (engine::Vector3{1, 1, 1}));
    EXPECT_EQ(five->gameObject().parent(), &Card::cardsParent->gameObject());
    EXPECT_EQ(t.lane(0).stackScore, 5);
    EXPECT_EQ(t.game().Stack1Txt->text, "5");
    EXPECT_EQ(Game::Steps(), 3);

    Card* ace = CardNamed("AS");  // cleared with its lane: re-placing leaves it alone
    const engine::Vector2 before = ace->rect->anchoredPosition;
    // The ace was cleared but its object still exists, so a later request to re-place it must not
    // pull it back to the table.
    ace->RefreshPosition();
    EXPECT_EQ(ace->rect->anchoredPosition, before);
}

TEST_F(Lanes, ACardPlacedWhileTheLaneGathersForAStayJoinsOnceItIsScored) {
    t.Deal("10H 8S 2C");
    t.Place({0, 0});
    t.PressStay(0);
    Card* two = QuickPlace(0);
    EXPECT_TRUE(t.lane(0).isCollapsing());
    EXPECT_EQ(t.lane(0).IndexOf(*two), -1);
    ASSERT_TRUE(t.Settle());
    // 10 + 8 = 18; had 2C been let into the gathering, the credit would have been 20.
    EXPECT_EQ(t.game().Scorev, 18);
    EXPECT_EQ(Table::CardsOf(t.lane(0)), "2C");
    EXPECT_EQ(two->rect->anchoredPosition, (engine::Vector2{kLaneX[0], kLaneY}));
    EXPECT_EQ(two->rect->localScale, (engine::Vector3{1, 1, 1}));
    EXPECT_EQ(t.lane(0).stackScore, 2);
    EXPECT_EQ(Game::Steps(), 3);
}

TEST_F(Lanes, QuickPlacementsAreAllScoredInTheOrderPlaced) {
    t.Deal("9H 8S 10H AS 5C");
    // The countdown is shared by all cards, so a second placement while it runs must not make the
    // first one lose its score.
    QuickPlace(0);  // 9H, then 8S on another lane before the countdown runs out
    QuickPlace(1);
    ASSERT_TRUE(t.Settle());
    EXPECT_EQ(t.lane(0).stackScore, 9);
    EXPECT_EQ(t.lane(1).stackScore, 8);

    t.Place({2});   // 10H
    QuickPlace(2);  // AS makes 21...
    QuickPlace(2);  // ...and 5C, placed before either was scored, waits for the clear
    ASSERT_TRUE(t.Settle());
    // 10 + 11 clears the lane for 400 before 5C is counted, so 5C opens the next hand at 5.
    EXPECT_EQ(t.game().Scorev, 400);
    EXPECT_EQ(Table::CardsOf(t.lane(2)), "5C");
    EXPECT_EQ(t.lane(2).stackScore, 5);
    EXPECT_EQ(Game::Steps(), 5);
}

TEST_F(Lanes, StayPressedTwiceCreditsTheLaneOnce) {
    t.Deal("10H 8S");
    t.Place({0, 0});
    t.PressStay(0);
    // This press comes while the first is still being carried out; a second credit would show as
    // 36.
    t.PressStay(0);
    ASSERT_TRUE(t.Settle());
    EXPECT_EQ(t.game().Scorev, 18);
    EXPECT_EQ(t.h.LogCount("stck id 0"), 1);
}

TEST_F(Lanes, StayPressedWhileTheLaneTightensCountsItsLastCardFirst) {
    t.Deal("2C 2D 2H 2S");
    t.Place({0, 0, 0});
    t.Draw();
    t.TapLane(0);
    // The button opens before the tightening is over, which gives the moment needed here.
    ASSERT_TRUE(t.h.RunUntil([&] { return UI::Instance->stay[0]->interactable(); }));
    t.PressStay(0);  // the fourth card's alignment is still gliding
    ASSERT_TRUE(t.Settle());
    // Three twos make 6, so 8 shows that the fourth was counted before the Stay was credited.
    EXPECT_EQ(t.game().Scorev, 8);
    EXPECT_EQ(t.lane(0).CardCount(), 0);
    // The fourth card had tightened the spacing; the clear puts it back to 150 and the alignment
    // never reports that it finished.
    EXPECT_EQ(t.lane(0).CARDS_FINAL_STACK_POSITION_DELTA_VERTICAL, 150);
    EXPECT_FALSE(t.h.Logged("Alligning done"));
}

TEST_F(Lanes, OnlyLanesWithCardsGetTheirStayButtonAfterThePlacement) {
    t.Deal("10H 8S");
    t.Place({1});
    // Lane 0 is empty, so its button stays closed even though a placement has just ended.
    EXPECT_FALSE(UI::Instance->stay[0]->interactable());
    EXPECT_TRUE(UI::Instance->stay[1]->interactable());
    t.Draw();  // turning the next card closes every Stay
    EXPECT_FALSE(UI::Instance->stay[1]->interactable());
}

}  // namespace
