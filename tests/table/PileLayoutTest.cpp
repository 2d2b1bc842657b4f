/*
 * Checks where cards come to rest in each pile: fanned down in the lanes, stacked on one spot in
 * the stock, fanned sideways on the waste. Positions depend on how many cards lie below, whether
 * those are face up, and the lane's current spacing, which shrinks as it fills and is restored
 * when it empties. Most tests play real moves and read the cards' anchored positions; others ask a
 * pile directly for the place at an index.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "tests/table/TableScene.h"

using tabletest::kLaneY;
using tabletest::kWaste;

namespace {

// Listed in pile order, bottom card first, so the result can be compared with a fan written from
// the top down.
std::vector<float> CardHeights(const CardsStack& pile) {
    std::vector<float> ys;
    for (const engine::Ref<Card>& card : pile.cards) ys.push_back(card->rect->anchoredPosition.y);
    return ys;
}

// Turns distances below the lane's top into heights. Y grows upwards, so 150 below becomes kLaneY
// - 150.
std::vector<float> Below(std::vector<float> offsets) {
    for (float& y : offsets) y = kLaneY - y;
    return offsets;
}

struct Layout : ::testing::Test {
    tabletest::Table t;
};

TEST_F(Layout, ALaneFansBy150ThenTightensAtItsFourthAndSixthCard) {
    t.Deal("2C 2D 2H 2S 3C 3D 3H");  // nothing reaches 21
    t.Place({0, 0, 0});
    EXPECT_EQ(CardHeights(t.lane(0)), Below({0, 150, 300}));
    t.Place({0});
    EXPECT_EQ(CardHeights(t.lane(0)), Below({0, 100, 200, 300}));
    EXPECT_EQ(t.h.LogCount("Alligning done"), 1);
    t.Place({0});
    // The fifth card keeps the spacing of 100; only the fourth and the sixth make the lane
    // realign.
    EXPECT_EQ(CardHeights(t.lane(0)), Below({0, 100, 200, 300, 400}));
    t.Place({0});
    EXPECT_EQ(CardHeights(t.lane(0)), Below({0, 50, 100, 150, 200, 250}));
    t.Place({0});
    // The seventh card has six below it at 50 each, hence 300, and no third alignment is logged.
    EXPECT_EQ(CardHeights(t.lane(0)).back(), kLaneY - 300);
    EXPECT_EQ(t.h.LogCount("Alligning done"), 2);
    for (const engine::Ref<Card>& card : t.lane(0).cards) {
        EXPECT_EQ(card->rect->pivot, (engine::Vector2{0.5f, 1}));  // hung from the top edge
        EXPECT_FALSE(card->image->raycastTarget);                  // and out of reach
    }
}

TEST_F(Layout, AnEmptiedLaneStartsAgainAt150) {
    t.Deal("2C 2D 2H 2S 3C 4C");
    t.Place({0, 0, 0, 0});
    // Makes sure the lane really had tightened, as otherwise the 150 at the end would prove
    // nothing.
    ASSERT_EQ(t.lane(0).CARDS_FINAL_STACK_POSITION_DELTA_VERTICAL, 100);
    t.PressStay(0);
    t.Settle();
    ASSERT_EQ(t.lane(0).CardCount(), 0);
    t.Place({0, 0});
    EXPECT_EQ(CardHeights(t.lane(0)), Below({0, 150}));
}

TEST_F(Layout, AFaceDownCardBelowCounts50WhateverThePile) {
    t.Deal("");
    engine::GameObject* plainObject = engine::GameObject::Create("plain pile");
    plainObject->rectTransform().anchoredPosition = {100, 400};
    CardsStack& plain = *plainObject->AddComponent<CardsStack>();
    plain.deckType = CardsStack::DeckType::NotOverlay;
    FinalStack& lane = t.lane(2);
    // Differs from the plain pile's 150, so the check also shows that a face-up card uses the
    // lane's own spacing.
    lane.CARDS_FINAL_STACK_POSITION_DELTA_VERTICAL = 100;
    for (CardsStack* pile : {&plain, static_cast<CardsStack*>(&lane)}) {
        const bool opened[] = {false, true, false};
        for (bool isOpened : opened) {
            Card* card = t.StockTop();
            card->SetPosition(*pile, isOpened, false);
        }
        const float up = pile->Rect().anchoredPosition.y;
        const float faceUp = pile == &plain ? 150 : 100;
        EXPECT_EQ(pile->GetCardPositionAtIndex(0).y, up);
        EXPECT_EQ(pile->GetCardPositionAtIndex(1).y, up - 50);
        // Each card below adds its own step. On the plain pile the third card lies 50 + 150 = 200
        // down, on the lane 50 + 100 = 150.
        EXPECT_EQ(pile->GetCardPositionAtIndex(2).y, up - 50 - faceUp);
        // With three cards, index 3 is the place for the next one and is still valid; index 4
        // throws.
        EXPECT_EQ(pile->GetCardPositionAtIndex(3).y, up - 50 - faceUp - 50);
        EXPECT_EQ(CardHeights(*pile).back(), up - 50 - faceUp);  // placed by the same rule
        EXPECT_THROW(pile->GetCardPositionAtIndex(4), std::out_of_range);
    }
}

TEST_F(Layout, TheStockHoldsEveryCardOnOneSpot) {
    t.Deal("");
    ASSERT_EQ(t.stock().CardCount(), 52);
    for (const engine::Ref<Card>& card : t.stock().cards)
        EXPECT_EQ(card->rect->anchoredPosition, tabletest::kStock);
}

TEST_F(Layout, TheWasteFansToTheSideAndToTheLeftInTheLeftHandLayout) {
    t.Deal("9H");
    struct Case {
        bool leftHand;
        float side;
    };
    for (const Case c : {Case{false, 1}, Case{true, -1}}) {
        t.game().SetIsLeftHandMode(c.leftHand);
        // Pairs of card count and sideways shift. The shift grows by 52 per card and stops at 104,
        // so a fourth card lands where the third did.
        const float counts[][2] = {{1, 0}, {2, 52}, {3, 104}, {4, 104}};
        for (const auto& [count, offset] : counts)
            EXPECT_EQ(t.waste().PlacePosition(static_cast<int>(count)),
                      (engine::Vector2{kWaste.x + c.side * offset, kWaste.y}));
    }
    t.game().SetIsLeftHandMode(false);
    Card* card = t.Draw();
    EXPECT_EQ(card->rect->anchoredPosition, kWaste);  // placing: on the waste itself
    // Re-placing (after a turn or a hand switch) keeps the lone card on the waste, either hand.
    for (bool leftHand : {false, true}) {
        t.game().SetIsLeftHandMode(leftHand);
        card->RefreshPosition();
        EXPECT_EQ(card->rect->anchoredPosition, kWaste) << leftHand;
    }
}

TEST_F(Layout, TheTopCardOfTheStockAndTheWasteShowsItsShadow) {
    t.Deal("8C");
    EXPECT_TRUE(t.StockTop()->shadow->activeSelf());
    // The front of the list is the bottom card, which is covered and so shows no shadow.
    EXPECT_FALSE(t.stock().cards.front()->shadow->activeSelf());
    Card* turned = t.Draw();
    EXPECT_TRUE(turned->shadow->activeSelf());
    EXPECT_TRUE(t.StockTop()->shadow->activeSelf());  // the new top of the stock
}

}  // namespace
