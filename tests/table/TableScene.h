#pragma once
// A small game scene with what the table needs, and a test table that plays on it through the
// real input path. The scene: Game (with Dev_GameManager), GameLogic, RoutinesManager,
// Technical, UI with three Stay buttons, the stock, the waste, three lanes (each with an animated
// container whose "Success" and "Fail" clips report through their events), the "Cards" parent
// and an inactive card template (Image, EventTrigger, Card, a "shadow" child). There are no
// score popups: the board's sequences then credit at once, so a lane's outcome shows straight
// away in Game::Scorev (and a bust in the clock).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Scene.h"
#include "match/Game.h"
#include "table/Card.h"
#include "table/ClosedStack.h"
#include "table/FinalStack.h"
#include "table/GameLogic.h"
#include "table/OpenedStack.h"
#include "tests/harness/Harness.h"

namespace tabletest {

// Portrait canvas units from the centre: lanes across the top, the stock and waste below.
inline constexpr engine::Vector2 kCardSize{240, 336};
inline constexpr float kLaneX[3] = {-320, 0, 320};
inline constexpr float kLaneY = 560;  // the top edge of a lane's first card
inline constexpr engine::Vector2 kWaste{0, -650};
inline constexpr engine::Vector2 kStock{-320, -650};
inline constexpr float kEffectsY = 520;  // where a lane's score effects appear
// Long enough for a card to be turned and placed while a lane is being cleared.
inline constexpr float kClearClipLength = 0.6f;
inline constexpr float kClearClipReportAt = 0.5f;  // the CalculateScore event

void BuildTableScene(engine::Scene& scene);

// Cards written as a play script would: "10H AS 7C" (rank A 2-10 J Q K, suit C D H S).
std::vector<GameLogic::CardSerialized> ParseCards(std::string_view text);
std::string Notation(const GameLogic::CardSerialized& card);
// A 52-card deck whose stock turns up `turns` first (the first of them on top).
GameLogic::DeckSerialized DeckWithTurns(std::string_view turns);

class Table {
public:
    explicit Table(harness::Options options = {});

    harness::Headless h;
    Game& game() const { return *Game::Instance; }
    GameLogic& logic() const { return *GameLogic::Instance; }
    ClosedStack& stock() const { return *ClosedStack::Instance; }
    OpenedStack& waste() const { return *OpenedStack::Instance; }
    FinalStack& lane(int id) const { return *FinalStack::Instance[static_cast<size_t>(id)]; }
    Card* WasteCard() const { return waste().GetLastCard(); }
    Card* StockTop() const { return stock().GetLastCard(); }

    // Lays a deck into the stock with the match controller's own laying routine and lets it land.
    void Deal(std::string_view turns);
    // Taps the stock's top card and lets it land face up on the waste (nothing else waits).
    Card* Draw();
    // Taps a lane (sends the waste's card there).
    void TapLane(int id);
    // Picks up the waste's card and drags it by `delta` canvas units, then lets go.
    void DragWasteCard(engine::Vector2 delta);
    // Drags the waste's card 300 units below the lane's top card (or its first place) and drops.
    void DropOn(int id);
    // One card each: draw, place on the lane, settle.
    void Place(const std::vector<int>& lanes);
    void PressStay(int id);
    // Runs until no card moves, no routine runs and no lane is collapsing.
    bool Settle(double maxSeconds = 10);
    bool Quiet() const;
    // The ranks and suits of a pile's cards, bottom first ("10H AS").
    static std::string CardsOf(const CardsStack& pile);
};

}  // namespace tabletest
