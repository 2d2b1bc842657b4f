#include "table/Card.h"

#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/widgets/EventTrigger.h"
#include "match/Dev_GameManager.h"
#include "match/Game.h"
#include "match/RoutinesManager.h"
#include "presentation/Constants.h"
#include "presentation/MusicManager.h"
#include "presentation/Technical.h"
#include "presentation/UI.h"
#include "table/ClosedStack.h"
#include "table/FinalStack.h"
#include "table/GameLogic.h"
#include "table/OpenedStack.h"

using engine::Log;
using engine::Vector2;

namespace {
constexpr float kGlideTime = 0.15f;
constexpr float kDragStartDistance = 40;  // screen pixels
constexpr float kDropRiseMin = 200;       // a lane counts for a drop this far above the card...
constexpr float kDropRiseMax = 1250;      // ...and no further
constexpr float kFlipSpeed = 90;          // progress per second of frame time, each half
constexpr float kFlipStepWait = 0.01f;

void PlaySfx(MusicManager::Sfx sfx) {
    if (MusicManager::Instance) MusicManager::Instance->PlaySFX(sfx);
}

bool Lies(const Card& card, const CardsStack* pile) {
    return pile && card.cardsStack() == pile;
}

bool IsLane(const CardsStack* pile) {
    return dynamic_cast<const FinalStack*>(pile) != nullptr;
}

// The standard card size is the template's, whatever a flip has done to this card.
Vector2 StandardSize(const Card& card) {
    const Game* game = Game::Instance.get();
    if (game && game->cardTemplate) return game->cardTemplate->rectTransform().sizeDelta;
    return card.rect->sizeDelta;
}

// A face comes from the deck record of the card's place in the deal.
void ShowPicture(Card& card, bool face) {
    const Game* game = Game::Instance.get();
    if (!game || !card.image) return;
    if (!face) {
        card.image->sprite = game->cardSuit;
        return;
    }
    const int idInDeck = card.cardData.idInDeck;
    if (!game->deck || idInDeck < 0 || idInDeck >= game->deck->Count()) {
        Log::Error("Card: no deck record for card " + std::to_string(idInDeck));
        return;
    }
    const GameLogic::CardSerialized& record = (*game->deck)[idInDeck];
    const int index = CardData::FaceIndex(static_cast<CardData::Number>(record.number),
                                          static_cast<CardData::Suit>(record.suit));
    if (index < 0 || index >= static_cast<int>(game->cardsSprites.size())) {
        Log::Error("Card: no face picture " + std::to_string(index));
        return;
    }
    card.image->sprite = game->cardsSprites[static_cast<size_t>(index)];
}
}  // namespace

void Card::Awake() {
    rect = &gameObject().rectTransform();
    image = gameObject().GetComponent<engine::Image>();
    cardData.card = this;
    rect->localZ = 0;
    if (auto* trigger = gameObject().GetComponent<engine::EventTrigger>()) {
        // A copy of the card template brings the template's bindings along: replace them.
        engine::Ref<Card> self(this);
        trigger->onPointerDown.Clear();
        trigger->onPointerUp.Clear();
        trigger->onPointerDown += [self] {
            if (self) self->PointerDown();
        };
        trigger->onPointerUp += [self] {
            if (self) self->PointerUp();
        };
    }
}

void Card::RemapRefs(const engine::CloneMap& map) {
    map.Remap(shadow);
}

void Card::SetCardBase(CardsStack* stack) {
    CardsStack* old = cardsStack_.get();
    cardsStack_ = stack;
    if (stack) stack->AddCard(*this);
    if (old) old->OnCardLeft(*this);
}

bool Card::IsLastInStack() const {
    const CardsStack* pile = cardsStack();
    return pile && pile->CardCount() == cardData.idInStack + 1;
}

void Card::SetIsOpened(bool value) {
    if (value != cardData.isOpened) PlayAnimation(FlipAnimation(value));
    cardData.isOpened = value;
}

// Input.

void Card::PointerDown() {
    Game* game = Game::Instance.get();
    const ClosedStack* stock = ClosedStack::Instance.get();
    const bool popUpShown =
        UI::Instance && UI::Instance->autoPopUpState != UI::PositionState::Start;
    if (isPointerDown || Game::state == Game::State::Win || (game && game->spawning) ||
        (!IsOpened() && !Lies(*this, stock)) || isMoving || popUpShown)
        return;
    isPointerDown = true;
    if (Game::state == Game::State::Start) Game::state = Game::State::Game;
    if (game) game->currentCard = this;
    clickedPosition = engine::Input::pointerPosition();
    // A stock card, or a waste card under the top one, can only be tapped.
    if ((Lies(*this, OpenedStack::Instance.get()) && !IsLastInStack()) || Lies(*this, stock))
        return;
    StartRoutine(CheckingToStartDrag());
}

engine::Routine Card::CheckingToStartDrag() {
    for (;;) {
        if (!isPointerDown) co_return;
        if (Vector2::Distance(clickedPosition, engine::Input::pointerPosition()) >
            kDragStartDistance) {
            StartDrag();
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void Card::StartDrag() {
    if (IsLane(cardsStack())) return;
    isDrugging = true;
    if (shadow) shadow->SetActive(true);
    StartRoutine(CardDragging(*this));
    gameObject().SetAsLastSibling();
}

engine::Routine Card::CardDragging(Card& card) {
    engine::Ref<Card> dragged(&card);
    Vector2 previous = engine::Input::pointerPosition();
    for (;;) {
        if (!dragged) co_return;
        const Vector2 pointer = engine::Input::pointerPosition();
        const Vector2 delta = (pointer - previous) / Constants::SCREEN_SCALE_FACTOR;
        const engine::Vector3 local = dragged->rect->localPosition();
        dragged->rect->SetLocalPosition({local.x + delta.x, local.y + delta.y, local.z});
        previous = pointer;
        co_await engine::NextFrame();
    }
}

void Card::PointerUp() {
    if (!isPointerDown) return;
    isPointerDown = false;
    if (Game* game = Game::Instance.get()) game->currentCard = nullptr;
    if (isDrugging) {
        EndDrag();
    } else {
        CardClicked();
    }
}

void Card::EndDrag() {
    // Only a card in the hand can be dropped. The match controller calls this in every frame in
    // which two fingers touch; a card already dropped must not be dropped again.
    if (!isDrugging) return;
    Log::Info("End Drag");
    FinalStack* target = nullptr;
    float nearest = 0;
    for (const engine::Ref<FinalStack>& laneRef : FinalStack::Instance) {
        FinalStack* lane = laneRef.get();
        if (!lane) continue;
        const Card* top = lane->GetLastCard();
        const bool inRange = top ? top != this && CheckMagnetCard(*top)
                                 : CheckMagnetCard(static_cast<const CardsStack&>(*lane));
        if (!inRange) continue;
        // Ties go to the lower slot: only a strictly nearer lane takes over.
        const float distance = engine::Vector3::Distance(lane->Rect().position(), rect->position());
        if (!target || distance < nearest) {
            target = lane;
            nearest = distance;
        }
    }
    if (!target) {
        Log::Info("back");
        StopAllRoutines();
        ReturnPosition();
        isDrugging = false;
        return;
    }
    Log::Info("Colliiiided");
    StopAllRoutines();
    if (GameLogic::IsCorrectStep(*this, *target)) {
        Log::Info("Correct Step");
        MoveToLane(*target);
    }
    isDrugging = false;
}

void Card::CardClicked() {
    OpenedStack* waste = OpenedStack::Instance.get();
    if (!Lies(*this, ClosedStack::Instance.get()) || !waste || !waste->cards.empty()) return;
    PlaySfx(MusicManager::Sfx::NewCard);
    SetPosition(*waste, true, true);
    gameObject().SetAsLastSibling();
    if (UI::Instance) UI::Instance->DisableAllStayButton();
    if (Game* game = Game::Instance.get()) {
        game->TotalCards -= 1;
        if (ClosedStack::Instance) ClosedStack::Instance->UpdateCardCounter(game->TotalCards);
    }
}

void Card::FinalStackClicked(FinalStack& finalStack) {
    StopAllRoutines();
    // A card taken from the hand this way is placed; it is no longer dragged.
    isDrugging = false;
    MoveToLane(finalStack);
}

void Card::MoveToLane(FinalStack& lane) {
    if (cardsParent) gameObject().SetParent(&cardsParent->gameObject(), true);
    SetPosition(lane, true, true);
    Game::StepDone();
}

bool Card::CheckMagnetCard(const Card& card) const {
    return CheckMagnetCard(*card.rect, "card");
}

bool Card::CheckMagnetCard(const CardsStack& cardBase) const {
    return CheckMagnetCard(cardBase.Rect(), "finalstack");
}

bool Card::CheckMagnetCard(const engine::RectTransform& rectTarget, const char* who) const {
    const std::string_view kind = who ? who : "";
    if (kind != "card" && kind != "finalstack") return false;
    const float rise = rectTarget.position().y - rect->position().y;
    return rise > kDropRiseMin && rise < kDropRiseMax;
}

Vector2 Card::TargetIn(const CardsStack& stack) const {
    if (IsLane(&stack) || stack.deckType == CardsStack::DeckType::NotOverlay)
        return stack.GetCardPositionInStack(*this);
    if (const auto* waste = dynamic_cast<const OpenedStack*>(&stack))
        return waste->PlacePosition(waste->CardCount());
    return stack.Rect().anchoredPosition;
}

void Card::SetPosition(CardsStack& stack, bool isOpened, bool isSmoothMovement) {
    if (CardsStack* old = cardsStack()) old->Remove(*this);
    SetCardBase(&stack);
    cardData.idInStack = stack.PlaceOf(*this);
    SetIsOpened(isOpened);
    auto* lane = dynamic_cast<FinalStack*>(&stack);
    if (lane) {
        // Lane cards hang from their top edge, and they can no longer be touched.
        rect->pivot = {0.5f, 1};
        if (image) image->raycastTarget = false;
    }
    const Vector2 target = TargetIn(stack);
    if (!isSmoothMovement) {
        currentPosition = target;
        rect->anchoredPosition = target;
        return;
    }
    PlayAnimation(SmoothMoveRect(target, kGlideTime));
    if (lane) {
        if (Game::state == Game::State::Game) PlaySfx(MusicManager::Sfx::CardToColumn);
        RestartLaneCountdown(*lane);
        return;
    }
    const Game* game = Game::Instance.get();
    const bool quiet =
        game && (game->spawning || (game->devManager && game->devManager->isReturningToStack));
    if (!quiet) PlaySfx(MusicManager::Sfx::NewCard);
}

void Card::ReturnPosition() {
    if (const CardsStack* pile = cardsStack())
        PlayAnimation(SmoothMoveRect(TargetIn(*pile), kGlideTime));
}

// Motion.

void Card::PlayAnimation(engine::Routine routine) {
    if (RoutinesManager* owner = RoutinesManager::Instance.get()) {
        owner->StartRoutine(std::move(routine));
    } else {
        Log::Error("Card: no RoutinesManager in the scene to run card motion");
    }
}

engine::Routine Card::SmoothMoveRect(Vector2 target, float time) {
    return Glide(engine::Ref<Card>(this), target, time);
}

engine::Routine Card::Glide(engine::Ref<Card> card, Vector2 target, float time) {
    if (!card) co_return;
    card->isMoving = true;
    card->gameObject().SetAsLastSibling();
    co_await Technical::SmoothMoveRect(*card->rect, target, time, 0);
    if (!card) co_return;
    card->isMoving = false;
    card->currentPosition = target;
    if (CardsStack* pile = card->cardsStack()) pile->OnCardGot(*card);
}

engine::Routine Card::FlipAnimation(bool isShouldBeOpened) {
    return Flip(engine::Ref<Card>(this), isShouldBeOpened);
}

engine::Routine Card::Flip(engine::Ref<Card> card, bool isShouldBeOpened) {
    co_await engine::WaitSeconds(kFlipStepWait);
    if (!card) co_return;
    const Vector2 size = StandardSize(*card);
    float t = 0;
    while (t <= 1) {
        t += engine::Time::deltaTime() * kFlipSpeed;
        card->rect->sizeDelta = {engine::Lerp(size.x, 0, t), size.y};
        co_await engine::WaitSeconds(kFlipStepWait);
        if (!card) co_return;
    }
    ShowPicture(*card, isShouldBeOpened);
    t = 0;
    do {
        t += engine::Time::deltaTime() * kFlipSpeed;
        card->rect->sizeDelta = {engine::Lerp(0, size.x, t), size.y};
        co_await engine::WaitSeconds(kFlipStepWait);
        if (!card) co_return;
    } while (t <= 1);
}

engine::Routine Card::TimerToRefreshFinalStackSeriesCounter(FinalStack& cardsStack) {
    return LaneCountdown(engine::Ref<FinalStack>(&cardsStack));
}

engine::Routine Card::LaneCountdown(engine::Ref<FinalStack> lane) {
    timerToRefreshFinalStackSeriesCounter = Constants::TIME_TO_REFRESH_FINAL_STACK_SERIES_COUNTER;
    while (timerToRefreshFinalStackSeriesCounter > 0) {
        timerToRefreshFinalStackSeriesCounter -= engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    if (!lane) co_return;
    lane->AlignStackCards();
    for (const engine::Ref<FinalStack>& each : FinalStack::Instance)
        if (each) each->EnableStayButton();
}

// One countdown serves the whole table. A placement that comes before it has run out takes it
// over; the lane it was counting for is settled at once, so that no placed card goes unscored.
void Card::RestartLaneCountdown(FinalStack& lane) {
    RoutinesManager* owner = RoutinesManager::Instance.get();
    if (!owner) {
        Log::Error("Card: no RoutinesManager in the scene to run the lane countdown");
        return;
    }
    engine::RoutineHandle& running = owner->timerToRefreshFinalStackSeriesCounter;
    FinalStack* previous = countdownLane_.get();
    const bool pending = engine::Engine::Current().routines().IsRunning(running);
    owner->StopRoutine(running);
    if (pending && previous && previous != &lane) previous->AlignStackCards();
    countdownLane_ = &lane;
    running = owner->StartRoutine(TimerToRefreshFinalStackSeriesCounter(lane));
}

void Card::RefreshPosition() {
    const CardsStack* pile = cardsStack();
    // A card of a lane that has been cleared is no longer on the table.
    if (!pile || pile->PlaceOf(*this) < 0) return;
    rect->anchoredPosition = pile->GetCardPositionInStack(*this);
}

void Card::SetCardsBack(int idBack) {
    // Backs are downloaded through the shop's catalogue; until it exists there is none to apply.
    Log::Error("SetCardsBack: card back " + std::to_string(idBack) + " is not on the device");
}
