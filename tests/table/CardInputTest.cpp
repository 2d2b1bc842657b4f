#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "presentation/UI.h"
#include "tests/table/TableScene.h"

using engine::Vector2;
using tabletest::Table;

namespace {

void DragWasteCardTo(Table& t, Vector2 world) {
    const engine::Vector3 at = t.WasteCard()->rect->position();
    t.DragWasteCard({world.x - at.x, world.y - at.y});
}

int LaneOf(const Table& t, const Card& card) {
    for (int id = 0; id < 3; ++id)
        if (t.lane(id).IndexOf(card) >= 0) return id;
    return -1;
}

// Deals the card, turns it and starts dragging it; returns where the press began.
Vector2 LiftDrawnCard(Table& t, const char* card) {
    t.Deal(card);
    Card* drawn = t.Draw();
    const Vector2 from = t.h.ScreenPointOf(drawn->gameObject());
    t.h.Press(from);
    t.h.Move(from + Vector2{0, 50});
    EXPECT_TRUE(drawn->isDrugging);
    return from;
}

struct CardInput : ::testing::Test {
    Table t;
};

TEST_F(CardInput, TheStockTurnsOneCardAtATimeAndOnlyPlacementsCount) {
    t.Deal("9H 8S 7C");
    ASSERT_EQ(Game::state, Game::State::Start);
    Card* nine = t.StockTop();
    t.h.PressOn(nine->gameObject());
    EXPECT_EQ(Game::state, Game::State::Game);  // the first press starts play
    t.h.ReleaseOn(nine->gameObject());
    t.Settle();
    EXPECT_EQ(Table::CardsOf(t.waste()), "9H");
    EXPECT_TRUE(nine->IsOpened());
    t.Draw();  // the waste is taken: nothing turns
    EXPECT_EQ(Table::CardsOf(t.waste()), "9H");
    EXPECT_EQ(t.stock().RemainingCardText->text, "51");
    EXPECT_EQ(Game::Steps(), 0);

    t.TapLane(0);
    t.Settle();
    EXPECT_EQ(Table::CardsOf(t.lane(0)), "9H");
    EXPECT_EQ(Game::Steps(), 1);
    t.Draw();
    EXPECT_EQ(Table::CardsOf(t.waste()), "8S");
    EXPECT_EQ(t.stock().RemainingCardText->text, "50");
    EXPECT_EQ(t.game().TotalCards, 50);
    t.TapLane(0);  // a lane tap does not wait for the turned card to land
    t.Settle();
    EXPECT_EQ(Table::CardsOf(t.lane(0)), "9H 8S");
    EXPECT_EQ(Game::Steps(), 2);
}

TEST_F(CardInput, PressesAreIgnoredWhileACardGlidesThePopUpMovesTheDealIsLaidOrTheMatchIsWon) {
    t.Deal("");
    const std::pair<const char*, std::function<void(bool)>> blockers[] = {
        {"gliding",
         [&](bool on) {
             if (on) t.StockTop()->ReturnPosition();
         }},
        {"popup",
         [&](bool on) {
             UI::Instance->autoPopUpState =
                 on ? UI::PositionState::Movement : UI::PositionState::Start;
         }},
        {"spawning", [&](bool on) { t.game().spawning = on; }},
        {"won", [&](bool on) { Game::state = on ? Game::State::Win : Game::State::Start; }},
    };
    for (const auto& [name, block] : blockers) {
        block(true);
        t.h.TapOn(t.StockTop()->gameObject());
        EXPECT_EQ(t.waste().CardCount(), 0) << name;
        EXPECT_FALSE(t.StockTop()->isPointerDown) << name;
        block(false);
        t.Settle();
    }
}

TEST_F(CardInput, AMoveOf40PixelsIsATapAndOneMoreStartsADrag) {
    t.Deal("9H");
    Card* card = t.Draw();
    const Vector2 from = t.h.ScreenPointOf(card->gameObject());
    t.h.Press(from);
    t.h.Move(from + Vector2{0, 40});
    t.h.Release(from + Vector2{0, 40});
    t.Settle();
    EXPECT_FALSE(t.h.Logged("End Drag"));
    EXPECT_EQ(card->cardsStack(), &t.waste());
    EXPECT_EQ(card->rect->anchoredPosition, tabletest::kWaste);

    t.h.Press(from);
    t.h.Move(from + Vector2{0, 41});
    t.h.Release(from + Vector2{0, 41});
    EXPECT_TRUE(t.h.Logged("End Drag"));
    EXPECT_EQ(Game::Steps(), 1);  // lifted right under the lanes: it lands on the middle one
}

TEST_F(CardInput, TheDropTestTakesTargetsMoreThan200AndLessThan1250AboveTheCard) {
    t.Deal("9H");
    const Card& card = *t.Draw();
    engine::GameObject* target = engine::GameObject::Create("target");
    const float cardY = card.rect->position().y;
    struct Case {
        float rise;
        const char* who;
        bool counts;
    };
    const Case cases[] = {
        {200, "card", false},      {200.5f, "card", true},      {1249.5f, "card", true},
        {1250, "card", false},     {-400, "card", false},       {200, "finalstack", false},
        {600, "finalstack", true}, {1250, "finalstack", false}, {600, "pile", false},
    };
    for (const Case& c : cases) {
        target->rectTransform().SetPosition({-900, cardY + c.rise, 0});  // sideways plays no part
        EXPECT_EQ(card.CheckMagnetCard(target->rectTransform(), c.who), c.counts)
            << c.who << " " << c.rise;
    }
}

TEST(CardDrop, ADropGoesToTheNearestLaneInRangeWithTiesToTheLowerSlot) {
    struct Case {
        int prefilled;    // cards already on lane 0 (its top card is then lower)
        float x;          // from the middle lane
        float belowLane;  // how far below a lane's first place the card is dropped
        int lane;         // -1: the card goes back to the waste
    };
    const Case cases[] = {
        {0, 0, 500, 1},
        {0, -160, 500, 0},
        {0, -159, 500, 1},
        {0, 160, 500, 1},
        {0, 161, 500, 2},
        {0, -320, 200, -1},
        {0, -320, 1250, -1},
        {0, -320, 1249, 0},
        // Nearer to lane 0's top card, but the lanes' own places decide: lane 1.
        {3, -150, 520, 1},
        // Right under lane 0 but too close to its top card: the next lane in range takes it.
        {3, -320, 420, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.prefilled) + " cards, x " + std::to_string(c.x) + ", below " +
                     std::to_string(c.belowLane));
        Table t;
        t.Deal("2C 2D 2H 9H");
        t.Place(std::vector<int>(static_cast<size_t>(c.prefilled), 0));
        Card* card = t.Draw();
        t.h.ClearLog();
        const engine::Vector3 laneTop = t.lane(1).Rect().position();
        DragWasteCardTo(t, {laneTop.x + c.x, laneTop.y - c.belowLane});
        t.Settle();
        EXPECT_EQ(LaneOf(t, *card), c.lane);
        EXPECT_EQ(Game::Steps(), c.prefilled + (c.lane >= 0 ? 1 : 0));
        if (c.lane < 0) {
            EXPECT_TRUE(t.h.Logged("back"));
            EXPECT_EQ(card->rect->anchoredPosition, tabletest::kWaste);
        } else {
            EXPECT_TRUE(t.h.Logged("Colliiiided"));
            EXPECT_TRUE(t.h.Logged("Correct Step"));
        }
    }
}

TEST_F(CardInput, ASecondFingerDropsTheCardOnceHoweverLongItStays) {
    const Vector2 from = LiftDrawnCard(t, "9H");
    ASSERT_FALSE(HasFailure());
    t.h.SetTouchCount(2);
    t.h.Frame(10);
    t.h.Release(from + Vector2{0, 50});
    t.Settle();
    EXPECT_EQ(t.h.LogCount("End Drag"), 1);
    EXPECT_EQ(Game::Steps(), 1);
    EXPECT_EQ(Table::CardsOf(t.lane(1)), "9H");
    EXPECT_EQ(t.lane(0).CardCount() + t.lane(2).CardCount(), 0);
}

TEST_F(CardInput, ALaneTapDuringADragPlacesTheCardOnce) {
    const Vector2 from = LiftDrawnCard(t, "9H");
    ASSERT_FALSE(HasFailure());
    t.lane(2).OnStackClicked();
    t.h.Release(from + Vector2{0, 50});
    t.Settle();
    EXPECT_FALSE(t.h.Logged("End Drag"));
    EXPECT_EQ(Table::CardsOf(t.lane(2)), "9H");
    EXPECT_EQ(Game::Steps(), 1);
}

TEST_F(CardInput, ATapOnALaneCardReachesTheLaneAndNotTheCard) {
    t.Deal("9H 8S");
    t.Place({0});
    Card* placed = t.lane(0).GetLastCard();
    t.Draw();
    t.h.TapOn(placed->gameObject());
    t.Settle();
    EXPECT_FALSE(placed->isPointerDown);
    EXPECT_EQ(Table::CardsOf(t.lane(0)), "9H 8S");
}

}  // namespace
