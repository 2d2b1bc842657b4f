/*
 * Drives one card at a time through a real table and checks how it glides, flips and gets scored.
 * A tap or a direct call starts the motion, the harness then runs the engine forward, and the
 * state is read either part-way or after settling. Assertions before a settle concern what changes
 * at once, those after it what the motion leaves behind.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "tests/table/TableScene.h"

using tabletest::Table;

namespace {

struct CardMotion : ::testing::Test {
    Table t;
    const engine::Sprite* Face(int index) const { return t.game().cardsSprites[index].get(); }
};

TEST_F(CardMotion, ATurnedCardFlipsWhileItGlidesAndLandsFaceUpOnTheWasteAfter0Point15s) {
    t.Deal("QH");
    Card* queen = t.StockTop();
    EXPECT_EQ(queen->image->sprite, t.game().cardSuit);
    t.h.TapOn(queen->gameObject());
    ASSERT_TRUE(queen->isMoving);
    const uint64_t start = t.h.engine().fixedStepCount();
    ASSERT_TRUE(t.h.RunUntil([&] { return !queen->isMoving; }));
    const uint64_t steps = t.h.engine().fixedStepCount() - start;
    EXPECT_GE(steps, 7u);  // 0.15 s of 0.02 s steps, give or take the frame it ends in
    EXPECT_LE(steps, 9u);
    EXPECT_EQ(queen->rect->anchoredPosition, tabletest::kWaste);
    EXPECT_EQ(queen->currentPosition, tabletest::kWaste);
    // The glide is over here, but the picture and width are only read once the flip has had time
    // to finish.
    t.Settle();
    EXPECT_TRUE(queen->IsOpened());
    EXPECT_EQ(queen->image->sprite.get(),
              Face(CardData::FaceIndex(CardData::Number::Queen, CardData::Suit::Hearts)));
    EXPECT_EQ(queen->rect->sizeDelta, tabletest::kCardSize);  // the flip ends at full width
}

TEST_F(CardMotion, AFlipShowsTheFaceOfTheCardsDeckRecordAndTheBackWhenTurnedDown) {
    t.Deal("QH");
    Card* queen = t.Draw();
    t.Settle();
    (*t.game().deck)[queen->cardData.idInDeck] = {0, 0};  // the deck record decides the face
    queen->SetIsOpened(false);
    EXPECT_FALSE(queen->IsOpened());  // at once; the picture follows half-way through
    t.Settle();
    EXPECT_EQ(queen->image->sprite, t.game().cardSuit);
    queen->SetIsOpened(true);
    t.Settle();
    EXPECT_EQ(queen->image->sprite.get(), Face(0));

    // A flip runs as a routine, so an unchanged count shows that none was started.
    const size_t running = t.h.engine().routines().RunningCount();
    queen->SetIsOpened(true);  // no change: no flip
    EXPECT_EQ(t.h.engine().routines().RunningCount(), running);
}

TEST_F(CardMotion, ALaneScoresItsCardOnly0Point15sAfterThePlacement) {
    t.Deal("9H");
    t.Draw();
    t.TapLane(0);
    // The two advances straddle the delay: 0.1 s is short of 0.15 s, 0.2 s is past it.
    t.h.Advance(0.1);
    EXPECT_EQ(t.lane(0).stackScore, 0);
    t.h.Advance(0.1);
    EXPECT_EQ(t.lane(0).stackScore, 9);
    EXPECT_LE(Card::timerToRefreshFinalStackSeriesCounter, 0);
}

TEST_F(CardMotion, ChangingTheCardBackIsReportedUntilBacksCanBeDownloaded) {
    t.Deal("");
    const auto back = t.StockTop()->image->sprite;
    Card::SetCardsBack(3);
    EXPECT_TRUE(
        t.h.Logged("SetCardsBack: card back 3 is not on the device", engine::LogLevel::Error));
    EXPECT_EQ(t.StockTop()->image->sprite, back);
}

}  // namespace
