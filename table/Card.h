#pragma once
// A card on the table: its identity, its pile, the player's hand on it (press, drag, drop, tap)
// and its motion (glides on the fixed step, the flip, the lane countdown). Every change of pile
// goes through SetPosition.
#include <array>

#include "engine/Component.h"
#include "engine/Lifetime.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/RectTransform.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "engine/widgets/Image.h"
#include "table/CardData.h"
#include "table/CardsStack.h"

class CardsStack;
class FinalStack;

class Card : public engine::ComponentOf<Card> {
public:
    // The registry of the match's 52 cards, slot = idInDeck; it outlives scene loads.
    struct RunLevel {
        std::array<engine::Ref<Card>, 52> cards{};
    };
    struct SceneLevel {
        engine::Ref<engine::RectTransform> cardsParent;
        engine::Ref<FinalStack> countdownLane;
    };
    static inline std::array<engine::Ref<Card>, 52>& cards =
        engine::Lifetime::Installation().Get<RunLevel>().cards;
    static inline engine::Ref<engine::RectTransform>& cardsParent =
        engine::Lifetime::Scene().Get<SceneLevel>().cardsParent;
    struct ClassLevel {
        float timerToRefreshFinalStackSeriesCounter = 0;
    };
    static inline float& timerToRefreshFinalStackSeriesCounter =
        engine::Lifetime::Match().Get<ClassLevel>().timerToRefreshFinalStackSeriesCounter;

    // Heard above the table (the match, the HUD), which connect when their scene is built.
    static inline engine::Signal<> turnedFromStock;  // the stock's top card went to the waste
    static inline engine::Signal<> placedOnLane;     // one placement: a step of the match
    // Asked on every press: a listener sets it when something over the table holds presses.
    static inline engine::Signal<bool&> askPressBlocked;

    CardData cardData;
    engine::Ref<engine::RectTransform> rect;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::GameObject> shadow;
    engine::Vector2 clickedPosition;
    engine::Vector2 currentPosition;
    bool isDrugging = false;
    bool isMoving = false;
    bool isPointerDown = false;

    engine::RectTransform& rectTransform() const { return *rect; }
    CardsStack* cardsStack() const { return cardsStack_.get(); }
    void SetCardBase(CardsStack* stack);
    bool IsLastInStack() const;
    bool IsOpened() const { return cardData.isOpened; }
    void SetIsOpened(bool value);

    // Input.
    void PointerDown();
    void PointerUp();
    engine::Routine CheckingToStartDrag();
    void StartDrag();
    engine::Routine CardDragging(Card& card);
    void EndDrag();
    void CardClicked();
    void FinalStackClicked(FinalStack& finalStack);
    bool CheckMagnetCard(const Card& card) const;
    bool CheckMagnetCard(const CardsStack& cardBase) const;
    bool CheckMagnetCard(const engine::RectTransform& rectTarget, const char* who) const;
    // The lane this card would go to if let go where it is now, or none (it goes back).
    FinalStack* DropTarget() const;
    void SetPosition(CardsStack& stack, bool isOpened, bool isSmoothMovement);
    void ReturnPosition();

    // Motion.
    engine::RoutineHandle PlayAnimation(engine::Routine routine);
    engine::Routine SmoothMoveRect(engine::Vector2 target, float time);
    engine::Routine FlipAnimation(bool isShouldBeOpened);
    static engine::Routine TimerToRefreshFinalStackSeriesCounter(FinalStack& cardsStack);
    void RefreshPosition();
    // A card caught gliding by a re-layout ends its glide where the old layout put it; this
    // gives it its place in the new one once it has come to rest.
    static void RefreshWhenAtRest(engine::Ref<Card> card);
    // Makes downloaded card back idBack the back of every face-down card; false when it is not
    // in the catalogue, not on the device or does not decode.
    static bool SetCardsBack(int idBack);

    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override;

private:
    static engine::Routine ReplaceWhenAtRest(engine::Ref<Card> card);
    // The motion routines run on RoutinesManager, so they hold the card (and the lane) weakly.
    static engine::Routine Glide(engine::Ref<Card> card, engine::Vector2 target, float time);
    static engine::Routine Flip(engine::Ref<Card> card, bool isShouldBeOpened);
    static engine::Routine LaneCountdown(engine::Ref<FinalStack> lane);
    static void RestartLaneCountdown(FinalStack& lane);
    // Where the card goes on `stack`, by the pile's kind.
    engine::Vector2 TargetIn(const CardsStack& stack) const;
    // The one way onto a lane for the player: reparented, moved, and counted as a placement.
    void MoveToLane(FinalStack& lane);

    // The drag follows the finger from where the card lay when it was pressed.
    void FollowPointer();
    void StopGlide();

    engine::Ref<CardsStack> cardsStack_;
    engine::Vector3 pressedAt_;       // the card's local position when it was pressed
    bool dragArmed_ = false;          // this press may still become a drag
    engine::RoutineHandle glide_;     // the latest glide of this card
    // The lane the running countdown will align and score.
    static inline engine::Ref<FinalStack>& countdownLane_ = engine::Lifetime::Scene().Get<SceneLevel>().countdownLane;
};
