#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "screens/hud/UI.h"
#include "tests/table/TableScene.h"

using engine::Vector2;
using tabletest::Table;

namespace {

// The table's helper wants a distance to travel, so the target is turned into one: from (0, -500)
// to (100, 200) is a travel of (100, 700).
void DragWasteCardTo(Table& t, Vector2 world) {
    const engine::Vector3 at = t.WasteCard()->rect->position();
    t.DragWasteCard({world.x - at.x, world.y - at.y});
}

// Gives -1 when no lane holds the card, which the drop cases use to mean that it went back to the
// waste.
int LaneOf(const Table& t, const Card& card) {
    for (int id = 0; id < 3; ++id)
        if (t.lane(id).IndexOf(card) >= 0) return id;
    return -1;
}

// Deals the card, turns it and carries it over the middle lane's slot; returns where the finger
// is.
Vector2 LiftDrawnCard(Table& t, const char* card) {
    t.Deal(card);
    Card* drawn = t.Draw();
    const Vector2 from = t.h.ScreenPointOf(drawn->gameObject());
    const Vector2 over = t.h.ScreenPointOf(t.lane(1).gameObject());
    t.h.Press(from);
    // The first 50 pixels pass the 40 that still count as a tap, so the drag begins here, before
    // the long move to the lane.
    t.h.Move(from + Vector2{0, 50});
    t.h.Move(over);
    // This only records a failure, so callers check HasFailure before going on. The finger is
    // still down on return, and the caller has to end the drag.
    EXPECT_TRUE(drawn->isDrugging);
    return over;
}

struct CardInput : ::testing::Test {
    Table t;
};

TEST_F(CardInput, TheStockTurnsOneCardAtATimeAndOnlyPlacementsCount) {
    t.Deal("9H 8S 7C");
    ASSERT_EQ(Game::state, Game::State::Start);
    // Kept as a pointer because the stock's top is another card once this one is turned.
    Card* nine = t.StockTop();
    t.h.PressOn(nine->gameObject());
    EXPECT_EQ(Game::state, Game::State::Game);  // the first press starts play
    t.h.ReleaseOn(nine->gameObject());
    t.Settle();
    EXPECT_EQ(Table::CardsOf(t.waste()), "9H");
    EXPECT_TRUE(nine->IsOpened());
    t.Draw();  // the waste is taken: nothing turns
    EXPECT_EQ(Table::CardsOf(t.waste()), "9H");
    // One of 52 cards has been turned; the second Draw took none.
    EXPECT_EQ(t.stock().RemainingCardText->text, "51");
    // Turning a card is not a step; only the placements below raise the count.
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
    // Each entry switches one condition on and off again, so every press is tested with just that
    // condition in its way.
    const std::pair<const char*, std::function<void(bool)>> blockers[] = {
        {"gliding",
         [&](bool on) {
             // There is nothing to switch off here: the glide runs out by itself in the Settle at
             // the end of the loop.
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
        // The press itself must be refused; a card that took it and only ignored the release would
        // fail here.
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
    // Exactly 40 pixels leaves it a tap, and a tap on the waste's own card moves nothing.
    EXPECT_FALSE(t.h.Logged("End Drag"));
    EXPECT_EQ(card->cardsStack(), &t.waste());
    EXPECT_EQ(card->rect->anchoredPosition, tabletest::kWaste);

    // The same point serves again because the card is back where it was first pressed.
    t.h.Press(from);
    t.h.Move(from + Vector2{0, 41});
    EXPECT_TRUE(card->isDrugging);
    t.h.Release(from + Vector2{0, 41});
    EXPECT_TRUE(t.h.Logged("End Drag"));
    EXPECT_TRUE(t.h.Logged("back"));  // lifted, but not yet off the waste
    t.Settle();
    EXPECT_EQ(Game::Steps(), 0);
    EXPECT_EQ(card->rect->anchoredPosition, tabletest::kWaste);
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
    // Both ends are open: a rise of 200 or 1250 fails, while 200.5 and 1249.5 pass. The name
    // decides too, so "pile" fails at 600, well inside the range where "finalstack" passes.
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

// Lane 0 holds three cards, lane 1 one, lane 2 none; the waste's card is let go where each case
// says (the card's centre, in world units) and must land on the lane it is over, or go back.
TEST(CardDrop, ACardLetGoOverALaneGoesToThatLaneAndElsewhereGoesBack) {
    using Where = std::function<Vector2(const Table&)>;
    auto centreOf = [](const engine::RectTransform& r, Vector2 offset = {}) {
        const engine::Rect w = r.WorldRect();
        return Vector2{w.x + w.width / 2 + offset.x, w.y + w.height / 2 + offset.y};
    };
    // The lane must hold a card, so the cases use this for lanes 0 and 1 only and aim at the slot
    // of the empty lane 2.
    auto topCard = [](const Table& t, int lane) -> const engine::RectTransform& {
        return *t.lane(lane).GetLastCard()->rect;
    };
    // Starts from the card's position(), the point the drop test measures from, and not from the
    // middle of its rectangle. The two window cases sit 1249 and 1250 below it, either side of the
    // limit.
    auto laneTopEdge = [&](const Table& t, int lane, Vector2 offset) {
        const engine::Vector3 p = topCard(t, lane).position();
        return Vector2{p.x + offset.x, p.y + offset.y};
    };
    struct Case {
        const char* name;
        Where where;
        int lane;  // -1: back to the waste
    };
    // The cases come in pairs round two limits. Downwards, 1249 below the top card still reaches
    // the lane and 1250 does not. Sideways, 159 from a lane's middle is inside its column and 161
    // is outside; left of lane 0 there is no neighbour to take the card, so it goes back.
    const Case cases[] = {
        {"over lane 0's top card", [&](const Table& t) { return centreOf(topCard(t, 0)); }, 0},
        {"over lane 1's top card", [&](const Table& t) { return centreOf(topCard(t, 1)); }, 1},
        {"over lane 2's empty slot",
         [&](const Table& t) { return centreOf(t.lane(2).Rect()); }, 2},
        {"over lane 0's bottom card",
         [&](const Table& t) {
             // Half the card's height less 60 puts the point 60 units under the bottom card's
             // upper edge, in the part the cards above it leave uncovered.
             return centreOf(*t.lane(0).cards[0]->rect, {0, tabletest::kCardSize.y / 2 - 60});
         },
         0},
        {"over lane 0's middle card, off to its side",
         [&](const Table& t) { return centreOf(*t.lane(0).cards[1]->rect, {100, 60}); }, 0},
        {"half above lane 1's slot",
         [&](const Table& t) { return centreOf(t.lane(1).Rect(), {0, 300}); }, 1},
        {"far below lane 0, inside the window",
         [&](const Table& t) { return laneTopEdge(t, 0, {0, -1249}); }, 0},
        {"far below lane 0, past the window",
         [&](const Table& t) { return laneTopEdge(t, 0, {0, -1250}); }, -1},
        {"right of lane 0, within half the gap",
         [&](const Table& t) { return centreOf(topCard(t, 0), {159, 0}); }, 0},
        {"left of lane 1, within half the gap",
         [&](const Table& t) { return centreOf(t.lane(1).Rect(), {-159, -200}); }, 1},
        {"left of lane 0, beyond its column",
         [&](const Table& t) { return centreOf(topCard(t, 0), {-161, 0}); }, -1},
        {"a short nudge up", [&](const Table& t) { return centreOf(t.waste().Rect(), {0, 60}); },
         -1},
        {"a nudge aside", [&](const Table& t) { return centreOf(t.waste().Rect(), {110, -40}); },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table t;
        t.Deal("2C 2D 2H 3C 9H");
        // The first three cards go to lane 0 and 3C to lane 1, which leaves 9H as the next one to
        // turn.
        t.Place({0, 0, 0, 1});
        Card* card = t.Draw();
        // The four placements have written to the log too; cleared, it can only show what this
        // drop does.
        t.h.ClearLog();
        DragWasteCardTo(t, c.where(t));
        t.Settle();
        EXPECT_EQ(LaneOf(t, *card), c.lane);
        // Four steps come from the setup, and a fifth only if the card was placed; going back
        // costs nothing.
        EXPECT_EQ(Game::Steps(), 4 + (c.lane >= 0 ? 1 : 0));
        if (c.lane < 0) {
            EXPECT_TRUE(t.h.Logged("back"));
            EXPECT_EQ(card->rect->anchoredPosition, tabletest::kWaste);
        } else {
            EXPECT_TRUE(t.h.Logged("Correct Step"));
        }
        // No lane may stay lit after the drop, whether it took the card or not.
        for (int id = 0; id < 3; ++id) EXPECT_FALSE(t.lane(id).isHighlighted()) << id;
    }
}

// Two lanes in reach: the one whose own place is nearer wins, and a tie goes to the lower slot.
TEST(CardDrop, OnTheBorderBetweenTwoColumnsTheNearerLaneAndThenTheLowerSlotWins) {
    struct Case {
        float x;  // from the middle lane
        int lane;
    };
    // The lanes stand 320 apart, so the border lies 160 from the middle lane. At -160 lanes 0 and
    // 1 are equally near and the lower slot, 0, wins; at 160 the tie is between 1 and 2, so 1
    // wins. One unit further, at 161, lane 2 is nearer.
    for (const Case& c : {Case{-160, 0}, Case{-159, 1}, Case{160, 1}, Case{161, 2}}) {
        SCOPED_TRACE(c.x);
        Table t;
        t.Deal("9H");
        Card* card = t.Draw();
        const engine::Vector3 lane = t.lane(1).Rect().position();
        // 500 below the slots is inside the range the drop test accepts, so only the sideways
        // distance decides.
        DragWasteCardTo(t, {lane.x + c.x, lane.y - 500});
        t.Settle();
        EXPECT_EQ(LaneOf(t, *card), c.lane);
    }
}

// Flicks: the finger presses, travels and lets go, in one frame or over two; the card lands where
// the finger let go, whatever the drag check managed to see.
TEST(CardDrop, AFlickLandsWhereTheFingerLetGo) {
    struct Case {
        const char* name;
        int lane;  // where the flick ends (-1: a short flick that stays over the waste)
        bool oneFrame;
    };
    // The short flick moves 30 pixels each way, about 42 along the diagonal. That is past the 40
    // of a tap, so it is a drag that ends over the waste.
    const Case cases[] = {
        {"to lane 0 within one frame", 0, true},
        {"to lane 2 within one frame", 2, true},
        {"to lane 0 over two frames", 0, false},
        {"a short flick", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table t;
        t.Deal("9H 8S");
        t.Place({1});
        Card* card = t.Draw();
        const Vector2 from = t.h.ScreenPointOf(card->gameObject());
        const Vector2 to = c.lane >= 0 ? t.h.ScreenPointOf(t.lane(c.lane).gameObject())
                                       : from + Vector2{30, 30};
        engine::Input& input = t.h.engine().input();
        // Events are queued straight on the input, without a frame between them, so the press,
        // both moves and the release can all arrive in one frame.
        input.QueuePointerDown(from);
        // With this frame the press is handled by itself, and the moves and the release come
        // together in the next.
        if (!c.oneFrame) t.h.Frame();
        input.QueuePointerMove(from + (to - from) * 0.5f);
        input.QueuePointerMove(to);
        input.QueuePointerUp(to);
        t.h.Frame();
        t.Settle();
        EXPECT_EQ(LaneOf(t, *card), c.lane);
        // One step is the 9H placed on lane 1 beforehand.
        EXPECT_EQ(Game::Steps(), c.lane >= 0 ? 2 : 1);
        // Exactly one, even when no frame ran between the press and the release: the drag must
        // neither be missed nor ended twice.
        EXPECT_EQ(t.h.LogCount("End Drag"), 1);
        EXPECT_EQ(t.h.Logged("back"), c.lane < 0);
    }
}

TEST_F(CardInput, ADraggedCardKeepsItsGrabOffsetFromTheFirstMoveOn) {
    t.Deal("9H");
    Card* card = t.Draw();
    const float scale = t.h.engine().canvas().scaleFactor();
    // Grabbed well off its centre, so a card that jumped to centre itself under the finger would
    // fail the checks below.
    const Vector2 grab = t.h.ScreenPointOf(card->gameObject()) + Vector2{60, -90};
    const engine::Vector3 start = card->rect->position();
    for (Vector2 travel : {Vector2{0, 41}, Vector2{-200, 380}, Vector2{350, 900}}) {
        // Pressed on the first pass only; the later moves continue the same drag.
        if (travel == Vector2{0, 41}) t.h.Press(grab);
        t.h.Move(grab + travel);
        ASSERT_TRUE(card->isDrugging);
        const engine::Vector3 now = card->rect->position();
        // Travel is measured from the press, not from the last move, and includes the 41 pixels
        // that started the drag. Pixels become canvas units by dividing: at a scale of 0.5, 350
        // pixels would be 700 units.
        EXPECT_FLOAT_EQ(now.x - start.x, travel.x / scale) << travel.x << "," << travel.y;
        EXPECT_FLOAT_EQ(now.y - start.y, travel.y / scale) << travel.x << "," << travel.y;
    }
    t.h.Release(grab + Vector2{350, 900});
}

TEST_F(CardInput, TheLaneThatWouldTakeTheCardGlowsWhileItIsDragged) {
    t.Deal("2C 2D 9H");
    t.Place({0, 0});
    Card* card = t.Draw();
    const Vector2 from = t.h.ScreenPointOf(card->gameObject());
    // Lists every lit lane, so "0" means lane 0 and no other, and two lanes lit together would
    // show as two digits.
    auto glowing = [&] {
        std::string lit;
        for (int id = 0; id < 3; ++id)
            if (t.lane(id).isHighlighted()) lit += std::to_string(id);
        return lit;
    };
    t.h.Press(from);
    t.h.Move(from + Vector2{0, 50});
    EXPECT_EQ(glowing(), "");  // still over the waste
    const Card& top = *t.lane(0).GetLastCard();
    t.h.Move(t.h.ScreenPointOf(top.gameObject()));
    EXPECT_EQ(glowing(), "0");
    // The glow is round the lane's top card.
    const engine::Rect glow = t.lane(0).dropHighlight->rectTransform().WorldRect();
    const engine::Rect topRect = top.rect->WorldRect();
    // The centres are compared, not the sizes, so the glow may be larger than the card.
    EXPECT_FLOAT_EQ(glow.x + glow.width / 2, topRect.x + topRect.width / 2);
    EXPECT_FLOAT_EQ(glow.y + glow.height / 2, topRect.y + topRect.height / 2);
    t.h.Move(t.h.ScreenPointOf(t.lane(2).gameObject()));
    EXPECT_EQ(glowing(), "2");
    // Back over the waste the glow goes out, though the drag is still on.
    t.h.Move(from + Vector2{0, 20});
    EXPECT_EQ(glowing(), "");
    t.h.Move(t.h.ScreenPointOf(t.lane(2).gameObject()));
    t.h.Release(t.h.ScreenPointOf(t.lane(2).gameObject()));
    // Checked before Settle: the glow ends with the release, not when the card arrives.
    EXPECT_EQ(glowing(), "");
    t.Settle();
    EXPECT_EQ(LaneOf(t, *card), 2);
}

TEST_F(CardInput, ACardStillGlidingToTheWasteCanBePickedUp) {
    t.Deal("9H");
    Card* card = t.StockTop();
    t.h.TapOn(card->gameObject());
    // Two frames are enough to start the glide but not to finish it, as the next line makes sure.
    t.h.Frame(2);
    ASSERT_TRUE(card->isMoving);
    const Vector2 from = t.h.ScreenPointOf(card->gameObject());
    // Taken in mid-glide, because the drag has to be measured from where the card was caught and
    // not from the waste.
    const engine::Vector3 pressedAt = card->rect->position();
    t.h.Press(from);
    EXPECT_TRUE(card->isPointerDown);
    t.h.Move(from + Vector2{0, 60});
    EXPECT_TRUE(card->isDrugging);
    EXPECT_FALSE(card->isMoving);  // the hand took over from the glide
    t.h.Frame(12);                 // longer than the glide would have run
    const float scale = t.h.engine().canvas().scaleFactor();
    // After twelve still frames the card is only the finger's 60 pixels from where it was caught;
    // a glide still at work would have carried it away.
    EXPECT_FLOAT_EQ(card->rect->position().y, pressedAt.y + 60 / scale);
    const Vector2 over = t.h.ScreenPointOf(t.lane(0).gameObject());
    t.h.Move(over);
    t.h.Release(over);
    t.Settle();
    EXPECT_EQ(LaneOf(t, *card), 0);
}

// A lane that tightens its cards after its 4th and 6th placements does not stop the next card
// from being picked up, whenever the press comes.
TEST(CardDrop, APressWhileALaneTightensItsCardsPicksTheCardUp) {
    for (int placed : {4, 6}) {
        // The waits run from no frame at all to 34, so the press falls before, during and after
        // the lane closes up.
        for (int framesAfter : {0, 3, 6, 9, 12, 16, 20, 26, 34}) {
            SCOPED_TRACE(std::to_string(placed) + " cards, pressed " + std::to_string(framesAfter) +
                         " frames after the last placement");
            Table t;
            t.Deal("2C 2D 2H 2S 3C 3D 4C");  // 18 at most: no lane clears
            // All but the last card are placed by the helper. The last is dragged by hand, so the
            // frames are counted from its release and no Settle lets the lane finish first.
            t.Place(std::vector<int>(static_cast<size_t>(placed - 1), 1));
            t.Draw();
            const Vector2 last = t.h.ScreenPointOf(t.WasteCard()->gameObject());
            t.h.Press(last);
            t.h.Move(last + Vector2{0, 60});
            t.h.Move(t.h.ScreenPointOf(t.lane(1).GetLastCard()->gameObject()));
            t.h.Release(t.h.ScreenPointOf(t.lane(1).GetLastCard()->gameObject()));
            // Everything below depends on the lane having reached the 4 or 6 cards that make it
            // tighten.
            ASSERT_EQ(t.lane(1).CardCount(), placed);
            // The next card, turned at once and pressed while the lane closes up.
            Card* next = t.StockTop();
            t.h.TapOn(next->gameObject());
            t.h.Frame(framesAfter);
            const Vector2 from = t.h.ScreenPointOf(next->gameObject());
            t.h.Press(from);
            t.h.Move(from + Vector2{0, 60});
            EXPECT_TRUE(next->isDrugging);
            const Vector2 over = t.h.ScreenPointOf(t.lane(1).GetLastCard()->gameObject());
            t.h.Move(over);
            t.h.Release(over);
            t.Settle();
            EXPECT_EQ(LaneOf(t, *next), 1);
            EXPECT_EQ(Game::Steps(), placed + 1);
            // The lane ends evenly spaced, the new card included.
            const float spacing = placed == 4 ? 100 : 50;
            EXPECT_FLOAT_EQ(t.lane(1).CARDS_FINAL_STACK_POSITION_DELTA_VERTICAL, spacing);
            // The lane now holds one card more than was placed before, at indices 0 to placed, so
            // this covers each neighbouring pair.
            for (size_t i = 1; i <= static_cast<size_t>(placed); ++i)
                EXPECT_FLOAT_EQ(t.lane(1).cards[i - 1]->rect->anchoredPosition.y -
                                    t.lane(1).cards[i]->rect->anchoredPosition.y,
                                spacing)
                    << i;
        }
    }
}

TEST_F(CardInput, ASecondFingerDropsTheCardOnceHoweverLongItStays) {
    const Vector2 at = LiftDrawnCard(t, "9H");
    // A failed check inside the helper does not stop the test, so it stops here if the drag never
    // began.
    ASSERT_FALSE(HasFailure());
    t.h.SetTouchCount(2);
    // The second finger stays down for ten frames; a drop made again on each of them would show in
    // the counts below.
    t.h.Frame(10);
    // The first finger lifts after the card has been dropped, and this must not count as another
    // drop.
    t.h.Release(at);
    t.Settle();
    EXPECT_EQ(t.h.LogCount("End Drag"), 1);
    EXPECT_EQ(Game::Steps(), 1);
    EXPECT_EQ(Table::CardsOf(t.lane(1)), "9H");
    EXPECT_EQ(t.lane(0).CardCount() + t.lane(2).CardCount(), 0);
}

TEST_F(CardInput, ALaneTapDuringADragPlacesTheCardOnce) {
    const Vector2 at = LiftDrawnCard(t, "9H");
    ASSERT_FALSE(HasFailure());
    // Called directly, as the screen finger is busy over lane 1. The card goes to the tapped lane
    // 2 and not to the lane below the finger.
    t.lane(2).OnStackClicked();
    EXPECT_FALSE(t.lane(1).isHighlighted());
    t.h.Release(at);
    t.Settle();
    // The tap already ended the drag, so the release that follows finds nothing to drop and logs
    // nothing.
    EXPECT_FALSE(t.h.Logged("End Drag"));
    EXPECT_EQ(Table::CardsOf(t.lane(2)), "9H");
    EXPECT_EQ(Game::Steps(), 1);
}

// A tap anywhere on a lane's cards is a tap on the lane: the waste's card goes there, and the
// lane's cards themselves take no press.
TEST(CardTap, ATapAnywhereOnALanesCardsSendsTheWasteCardThere) {
    struct Case {
        const char* name;
        int card;       // which of lane 0's five cards is tapped (-1: the empty lane 2's slot)
        Vector2 shift;  // from that card's centre, canvas units
    };
    // Index 4 is the last card placed and lies on top; index 0 is the first and shows only a strip
    // along its upper edge, hence the shift of 130 upwards.
    const Case cases[] = {
        {"its top card", 4, {0, 0}},
        {"its top card's lower corner", 4, {100, -150}},
        {"its bottom card's visible strip", 0, {0, 130}},
        {"a middle card", 2, {-90, 120}},
        {"an empty lane's slot", -1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table t;
        t.Deal("2C 2D 2H 3C 3D 8S");  // 20: the lane stays
        t.Place({0, 0, 0, 0, 0});
        ASSERT_EQ(t.lane(0).CardCount(), 5);
        Card* drawn = t.Draw();
        const engine::GameObject& tapped =
            c.card >= 0 ? t.lane(0).cards[static_cast<size_t>(c.card)]->gameObject()
                        : t.lane(2).gameObject();
        const float scale = t.h.engine().canvas().scaleFactor();
        // The shift is in canvas units and the tap in pixels, so it is multiplied by the scale,
        // the reverse of the division in the drag test.
        t.h.Tap(t.h.ScreenPointOf(tapped) + c.shift * scale);
        t.Settle();
        EXPECT_EQ(LaneOf(t, *drawn), c.card >= 0 ? 0 : 2);
        // The tap goes to the lane as a whole, so none of its cards may be left believing that it
        // is pressed.
        for (const engine::Ref<Card>& card : t.lane(0).cards) EXPECT_FALSE(card->isPointerDown);
    }
}

}  // namespace
