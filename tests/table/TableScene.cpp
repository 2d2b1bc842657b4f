#include "tests/table/TableScene.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/EventTrigger.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "kit/Dev_GameManager.h"
#include "kit/RoutinesManager.h"
#include "kit/Technical.h"
#include "screens/hud/UI.h"
#include "table/FinalStackParent.h"

using engine::GameObject;
using engine::Vector2;

namespace tabletest {

namespace {

GameObject* Node(const std::string& name, Vector2 position, Vector2 size,
                 GameObject* parent = nullptr) {
    GameObject* o = GameObject::Create(name, parent);
    o->rectTransform().anchoredPosition = position;
    o->rectTransform().sizeDelta = size;
    return o;
}

// raycastTarget decides whether the pointer can hit the image. Shadows and highlights pass false
// so that a tap goes through them to whatever lies beneath.
engine::Image* AddImage(GameObject* o, bool raycastTarget) {
    auto* image = o->AddComponent<engine::Image>();
    image->raycastTarget = raycastTarget;
    return image;
}

engine::Text* Label(const std::string& name, Vector2 position) {
    return Node(name, position, {240, 70})->AddComponent<engine::Text>();
}

std::shared_ptr<const engine::Sprite> Picture(std::string name) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = std::move(name);
    return sprite;
}

// The lane's clear animation: nothing moves, the events report and reset the container.
std::shared_ptr<const engine::AnimationClip> ClearClip(const char* name, int laneId) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = name;
    clip->length = kClearClipLength;
    // The lane's id travels as the event's integer argument, which tells the handler which lane is
    // reporting. The report comes at 0.5 and the reset at 0.6, the clip's end, so the score is
    // taken before the container is reset.
    clip->events.push_back({kClearClipReportAt, "CalculateScore", engine::EventArg{laneId, 0, ""}});
    clip->events.push_back({kClearClipLength, "ResetObject", engine::EventArg{}});
    return clip;
}

void BuildLane(int id, Game& game, UI& ui) {
    const Vector2 place{kLaneX[id], kLaneY};
    const std::string n = std::to_string(id);
    GameObject* slot = Node("FinalStack" + n, place, kCardSize);
    // A pivot at the top centre makes the position the card's top edge: with y 560 and height 336
    // the slot reaches down to 224. The container below needs the same pivot and place to line up
    // with it.
    slot->rectTransform().pivot = {0.5f, 1};
    AddImage(slot, true);
    slot->AddComponent<engine::EventTrigger>();

    GameObject* container = Node("LaneContainer" + n, place, kCardSize);
    container->rectTransform().pivot = {0.5f, 1};
    auto* animator = container->AddComponent<engine::Animator>();
    // Idle has an empty clip, and both outcome states name it as the state to go to afterwards.
    // Quiet() compares against this exact name, so renaming it would keep the table from ever
    // counting as settled.
    animator->AddState("Idle", std::make_shared<engine::AnimationClip>());
    animator->AddState("Success", ClearClip("Success", id), "Idle");
    animator->AddState("Fail", ClearClip("Fail", id), "Idle");
    animator->AddTrigger("Success", "Success");
    animator->AddTrigger("Fail", "Fail");
    container->AddComponent<FinalStackParent>();

    auto* lane = slot->AddComponent<FinalStack>();
    lane->id = id;
    lane->rectPositionPortrait = place;
    lane->GlobalAnchorPosition = {kLaneX[id], kEffectsY};
    lane->AnimationCardParent = &container->rectTransform();
    lane->animator = animator;
    GameObject* tapArea = Node("TapArea" + n, {0, 0}, kCardSize, slot);
    // Fully transparent, yet still a raycast target, so the area takes taps without being seen.
    AddImage(tapArea, true)->color = engine::Color::Clear();
    lane->tapArea = &tapArea->rectTransform();
    lane->dropHighlight = Node("DropHighlight" + n, {0, 0}, kCardSize + Vector2{48, 48}, slot);
    AddImage(lane->dropHighlight.get(), false);
    lane->dropHighlight->SetActive(false);

    (id == 0   ? game.Stack1Txt
     : id == 1 ? game.Stack2Txt
               : game.Stack3Txt) =
        Label("Stack" + std::to_string(id + 1) + "Txt", {kLaneX[id], kLaneY + 60});
    GameObject* stay = Node("Stay" + n, {kLaneX[id], -390}, {200, 84});
    AddImage(stay, true);
    auto* button = stay->AddComponent<engine::Button>();
    button->SetInteractable(false);
    // The id is captured by value because the click comes long after this function has returned.
    // UI::Instance is looked up at click time, and a click without one does nothing.
    button->onClick += [id] {
        if (UI::Instance) UI::Instance->CollapseStack(id);
    };
    ui.stay[static_cast<size_t>(id)] = button;
}

GameObject* BuildCardTemplate() {
    GameObject* card = Node("CardTemplate", {}, kCardSize);
    AddImage(card, true);
    card->AddComponent<engine::EventTrigger>();
    // As a child of the card, the shadow follows it; the offset puts it slightly right and below.
    GameObject* shadow = Node("shadow", {8, -10}, kCardSize, card);
    AddImage(shadow, false);
    shadow->SetActive(false);
    card->AddComponent<Card>()->shadow = shadow;
    card->SetActive(false);
    return card;
}

}  // namespace

void BuildTableScene(engine::Scene&) {
    GameObject::Create("Technical")->AddComponent<Technical>();
    GameObject::Create("RoutinesManager")->AddComponent<RoutinesManager>();
    GameObject::Create("GameLogic")->AddComponent<GameLogic>();
    GameObject* controller = GameObject::Create("Game");
    controller->AddComponent<Dev_GameManager>();
    Game* game = controller->AddComponent<Game>();
    // Game and UI must exist before the lanes are built, since BuildLane stores its labels and
    // buttons in them.
    UI* ui = GameObject::Create("UI")->AddComponent<UI>();
    game->stepsText = Label("StepsText", {0, 860});

    GameObject* stockObject = Node("ClosedStack", kStock, kCardSize);
    AddImage(stockObject, false);  // tapping the stock's own area does nothing
    auto* stock = stockObject->AddComponent<ClosedStack>();
    stock->RemainingCardText = Label("RemainingCardText", {kStock.x, kStock.y - 220});
    GameObject* wasteObject = Node("OpenedStack", kWaste, kCardSize);
    AddImage(wasteObject, false);
    wasteObject->AddComponent<OpenedStack>()->rectPositionPortrait = kWaste;
    for (int id = 0; id < 3; ++id) BuildLane(id, *game, *ui);

    Node("Cards", {}, {1080, 1920});  // after the piles, so cards are drawn (and hit) on top
    game->cardTemplate = BuildCardTemplate();
    // The sprites carry only a name, "face 0" to "face 51", and no picture data.
    for (int i = 0; i < 52; ++i) game->cardsSprites.push_back(Picture("face " + std::to_string(i)));
    game->cardSuit = Picture("back");
}

// The last character is the suit and everything before it the rank: "10H" splits into "10" and 'H'
// and gives {9, 2}, both counted from zero. Empty text gives an empty list, while an unknown rank
// or suit, or a lone letter, throws.
std::vector<GameLogic::CardSerialized> ParseCards(std::string_view text) {
    static const std::string ranks[] = {"A", "2", "3",  "4", "5", "6", "7",
                                        "8", "9", "10", "J", "Q", "K"};
    static const std::string suits = "CDHS";
    std::vector<GameLogic::CardSerialized> cards;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;) {
        const std::string rank = word.substr(0, word.size() - 1);
        const size_t suit = suits.find(word.back());
        int number = -1;
        for (int r = 0; r < 13; ++r)
            if (ranks[r] == rank) number = r;
        if (number < 0 || suit == std::string::npos) throw std::invalid_argument("card " + word);
        cards.push_back({number, static_cast<int>(suit)});
    }
    return cards;
}

// The reverse of ParseCards: {9, 2} becomes "10H". Nothing is range-checked, so number must be 0
// to 12 and suit 0 to 3.
std::string Notation(const GameLogic::CardSerialized& card) {
    static const char* ranks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    return std::string(ranks[card.number]) + "CDHS"[card.suit];
}

// The end of the list is the top of the stock, so the requested cards go in last and reversed.
// "10H AS" gives the 50 other cards in suit order, then AS, then 10H. The turns must be distinct:
// a repeated card would be added twice and the deck would exceed 52.
GameLogic::DeckSerialized DeckWithTurns(std::string_view turns) {
    const std::vector<GameLogic::CardSerialized> first = ParseCards(turns);
    GameLogic::DeckSerialized deck;
    for (int suit = 0; suit < 4; ++suit)
        for (int number = 0; number < 13; ++number)
            if (std::find(first.begin(), first.end(), GameLogic::CardSerialized{number, suit}) ==
                first.end())
                deck.cardsSerialized.push_back({number, suit});
    for (auto it = first.rbegin(); it != first.rend(); ++it) deck.cardsSerialized.push_back(*it);
    return deck;
}

Table::Table(harness::Options options) : h(options) {
    h.AddScene("table", BuildTableScene);
    h.Boot("table");
    h.Frame();  // the controller's first frame: a first run shows the tutorial and deals nothing
}

// Clears the previous game before the new deck goes in, and sets state and clock before the laying
// routine starts.
void Table::Deal(std::string_view turns) {
    logic().ClearGame();
    game().deck = DeckWithTurns(turns);
    Game::state = Game::State::Start;
    game().SetTimeAttackTime(180);
    RoutinesManager::Instance->StartRoutine(game().SmoothSpaw());
    Settle();
}

Card* Table::Draw() {
    // The pointer is taken before the tap, because afterwards another card may be on top. An empty
    // stock returns null without tapping.
    Card* top = StockTop();
    if (!top) return nullptr;
    h.TapOn(top->gameObject());
    // Waits for this card alone, so a lane may still be clearing when Draw returns.
    h.RunUntil([top] { return !top->isMoving; });
    return top;
}

void Table::TapLane(int id) {
    h.TapOn(lane(id).gameObject());
}

void Table::DragWasteCard(Vector2 delta) {
    const Vector2 from = h.ScreenPointOf(WasteCard()->gameObject());
    // The pointer works in screen pixels and delta in canvas units, hence the factor: at a scale
    // of 0.5, {100, -200} moves the pointer by {50, -100}.
    const float scale = h.engine().canvas().scaleFactor();
    // The first move lifts the card; from then on it keeps its offset to the pointer.
    h.Press(from);
    h.Move(from + Vector2{0, 50});
    h.Move(from + delta * scale);
    h.Release(from + delta * scale);
}

// Turns the target into a delta from the waste card's present position; an empty lane is measured
// from its own rect. With a target at {320, 560} and the card at {0, -650}, the delta is {320,
// 910}. The waste must hold a card.
void Table::DropOn(int id) {
    const Card* top = lane(id).GetLastCard();
    const engine::Vector3 target = top ? top->rect->position() : lane(id).Rect().position();
    const engine::Vector3 card = WasteCard()->rect->position();
    DragWasteCard({target.x - card.x, target.y - 300 - card.y});
}

// {0, 0, 2} puts two cards on lane 0 and then one on lane 2. Settling after each card lets a clear
// finish before the next draw.
void Table::Place(const std::vector<int>& lanes) {
    for (int id : lanes) {
        Draw();
        TapLane(id);
        Settle();
    }
}

// Finds the button by the name BuildLane gave it, so id must be 0 to 2. It does not settle; the
// caller does that.
void Table::PressStay(int id) {
    h.TapOn(*engine::GameObject::Find("Stay" + std::to_string(id)));
}

bool Table::Quiet() const {
    if (game().spawning) return false;
    for (const engine::Ref<Card>& card : Card::cards)
        if (card && card->isMoving) return false;
    // A lane whose clip is still playing counts as busy even when its cards are at rest, because
    // the score and reset events may be yet to come.
    for (const engine::Ref<FinalStack>& each : FinalStack::Instance)
        if (each && (each->isCollapsing() || each->animator->currentState() != "Idle"))
            return false;
    // The cast is needed to reach engine() from a const method; only counts are read through it.
    engine::Engine& e = const_cast<harness::Headless&>(h).engine();
    return e.routines().RunningCount() == 0 && e.tweens().ActiveCount() == 0;
}

bool Table::Settle(double maxSeconds) {
    // Gives up after maxSeconds, so check the result wherever a test depends on the table being at
    // rest.
    return h.RunUntil([this] { return Quiet(); }, maxSeconds);
}

std::string Table::CardsOf(const CardsStack& pile) {
    std::string out;
    for (const engine::Ref<Card>& card : pile.cards) {
        if (!out.empty()) out += " ";
        // An empty reference prints as "?", which keeps the number and order of entries true to
        // the pile. An empty pile gives an empty string.
        out += card ? Notation({static_cast<int>(card->cardData.number),
                                static_cast<int>(card->cardData.suit)})
                    : "?";
    }
    return out;
}

}  // namespace tabletest
