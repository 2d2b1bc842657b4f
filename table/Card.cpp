#include "table/Card.h"

#include <cmath>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/widgets/EventTrigger.h"
#include "kit/Dev_GameManager.h"
#include "kit/RoutinesManager.h"
#include "data/ResourcesGame.h"
#include "kit/Constants.h"
#include "sound/MusicManager.h"
#include "kit/Technical.h"
#include "table/ClosedStack.h"
#include "table/FinalStack.h"
#include "table/GameLogic.h"
#include "table/MatchTable.h"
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
    const MatchTable* game = MatchTable::Current();
    if (game && game->cardTemplate) return game->cardTemplate->rectTransform().sizeDelta;
    return card.rect->sizeDelta;
}

// A face comes from the deck record of the card's place in the deal.
void ShowPicture(Card& card, bool face) {
    const MatchTable* game = MatchTable::Current();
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
    MatchTable* game = MatchTable::Current();
    const ClosedStack* stock = ClosedStack::Instance.get();
    const OpenedStack* waste = OpenedStack::Instance.get();
    bool popUpShown = false;
    askPressBlocked(popUpShown);
    // The waste's card may be taken while it still glides in from the stock (or back from a
    // cancelled drop): a player reaches for it as soon as it shows.
    const bool movingOutOfReach = isMoving && !(Lies(*this, waste) && IsLastInStack());
    if (isPointerDown || MatchTable::state == MatchTable::State::Win || (game && game->spawning) ||
        (!IsOpened() && !Lies(*this, stock)) || movingOutOfReach || popUpShown)
        return;
    isPointerDown = true;
    if (MatchTable::state == MatchTable::State::Start) MatchTable::state = MatchTable::State::Game;
    if (game) game->currentCard = this;
    clickedPosition = engine::Input::pointerPosition();
    pressedAt_ = rect->localPosition();
    // A stock card, or a waste card under the top one, can only be tapped.
    dragArmed_ = !((Lies(*this, waste) && !IsLastInStack()) || Lies(*this, stock));
    if (dragArmed_) StartRoutine(CheckingToStartDrag());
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
    dragArmed_ = false;
    isDrugging = true;
    StopGlide();  // the hand takes over from a glide still under way
    if (shadow) shadow->SetActive(true);
    StartRoutine(CardDragging(*this));
    gameObject().SetAsLastSibling();
}

void Card::StopGlide() {
    if (!isMoving) return;
    if (RoutinesManager* owner = RoutinesManager::Instance.get()) owner->StopRoutine(glide_);
    isMoving = false;
}

// The whole travel since the press moves the card, so it keeps the offset between finger and
// card that it had when pressed, the distance that made it a drag included.
void Card::FollowPointer() {
    const Vector2 travel =
        (engine::Input::pointerPosition() - clickedPosition) / Constants::SCREEN_SCALE_FACTOR;
    rect->SetLocalPosition({pressedAt_.x + travel.x, pressedAt_.y + travel.y, pressedAt_.z});
    FinalStack::HighlightDropTarget(DropTarget());
    gameObject().SetAsLastSibling();
}

engine::Routine Card::CardDragging(Card& card) {
    engine::Ref<Card> dragged(&card);
    for (;;) {
        if (!dragged) co_return;
        dragged->FollowPointer();
        co_await engine::NextFrame();
    }
}

void Card::PointerUp() {
    if (!isPointerDown) return;
    isPointerDown = false;
    if (MatchTable* game = MatchTable::Current()) game->currentCard = nullptr;
    // A flick can press, travel and let go before the drag check has seen it move.
    if (!isDrugging && dragArmed_ &&
        Vector2::Distance(clickedPosition, engine::Input::pointerPosition()) > kDragStartDistance)
        StartDrag();
    dragArmed_ = false;
    if (isDrugging) {
        FollowPointer();  // where the finger let go, not where the last frame left the card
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
    FinalStack::HighlightDropTarget(nullptr);
    FinalStack* target = DropTarget();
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

// A lane takes the card when the card is over its column: over its cards or its slot, or below
// them within the drop window. A card still over the waste has not been moved anywhere.
FinalStack* Card::DropTarget() const {
    const engine::Rect card = rect->WorldRect();
    const Vector2 centre{card.x + card.width / 2, card.y + card.height / 2};
    if (const OpenedStack* waste = OpenedStack::Instance.get();
        waste && waste->Rect().WorldRect().Contains(centre))
        return nullptr;
    FinalStack* target = nullptr;
    float nearest = 0;
    for (const engine::Ref<FinalStack>& laneRef : FinalStack::Instance) {
        FinalStack* lane = laneRef.get();
        if (!lane) continue;
        const Card* top = lane->GetLastCard();
        if (top == this) continue;
        const engine::Rect column = lane->ColumnRect();
        const float columnX = column.x + column.width / 2;
        // A column reaches halfway to the next lane (and as far on the outer side).
        float reach = column.width / 2;
        float gap = 0;
        for (const engine::Ref<FinalStack>& other : FinalStack::Instance) {
            if (!other || other.get() == lane) continue;
            const engine::Rect o = other->Rect().WorldRect();
            const float apart = std::abs(o.x + o.width / 2 - columnX);
            if (apart > 0 && (gap == 0 || apart < gap)) gap = apart;
        }
        if (gap / 2 > reach) reach = gap / 2;
        if (std::abs(centre.x - columnX) > reach) continue;
        const bool overColumn = centre.y <= column.y + column.height + card.height / 2 &&
                                centre.y >= column.y - card.height / 2;
        const bool inWindow = top ? CheckMagnetCard(*top)
                                  : CheckMagnetCard(static_cast<const CardsStack&>(*lane));
        if (!overColumn && !inWindow) continue;
        // Ties go to the lower slot: only a strictly nearer lane takes over.
        const float distance = engine::Vector3::Distance(lane->Rect().position(), rect->position());
        if (!target || distance < nearest) {
            target = lane;
            nearest = distance;
        }
    }
    return target;
}

void Card::CardClicked() {
    OpenedStack* waste = OpenedStack::Instance.get();
    if (!Lies(*this, ClosedStack::Instance.get()) || !waste || !waste->cards.empty()) return;
    PlaySfx(MusicManager::Sfx::NewCard);
    SetPosition(*waste, true, true);
    gameObject().SetAsLastSibling();
    turnedFromStock();
    if (MatchTable* game = MatchTable::Current()) {
        game->TotalCards -= 1;
        if (ClosedStack::Instance) ClosedStack::Instance->UpdateCardCounter(game->TotalCards);
    }
}

void Card::FinalStackClicked(FinalStack& finalStack) {
    StopAllRoutines();
    if (isDrugging) FinalStack::HighlightDropTarget(nullptr);
    // A card taken from the hand this way is placed; it is no longer dragged.
    isDrugging = false;
    MoveToLane(finalStack);
}

void Card::MoveToLane(FinalStack& lane) {
    if (cardsParent) gameObject().SetParent(&cardsParent->gameObject(), true);
    SetPosition(lane, true, true);
    placedOnLane();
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
    glide_ = PlayAnimation(SmoothMoveRect(target, kGlideTime));
    if (lane) {
        if (MatchTable::state == MatchTable::State::Game) PlaySfx(MusicManager::Sfx::CardToColumn);
        RestartLaneCountdown(*lane);
        return;
    }
    const MatchTable* game = MatchTable::Current();
    const bool quiet =
        game && (game->spawning || (game->devManager && game->devManager->isReturningToStack));
    if (!quiet) PlaySfx(MusicManager::Sfx::NewCard);
}

void Card::ReturnPosition() {
    if (const CardsStack* pile = cardsStack())
        glide_ = PlayAnimation(SmoothMoveRect(TargetIn(*pile), kGlideTime));
}

// Motion.

engine::RoutineHandle Card::PlayAnimation(engine::Routine routine) {
    if (RoutinesManager* owner = RoutinesManager::Instance.get())
        return owner->StartRoutine(std::move(routine));
    Log::Error("Card: no RoutinesManager in the scene to run card motion");
    return {};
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

void Card::RefreshWhenAtRest(engine::Ref<Card> card) {
    // A card can be in two glides at once, so the flag alone does not tell: it also has to stay
    // put for two fixed steps.
    if (RoutinesManager* owner = RoutinesManager::Instance.get())
        owner->StartRoutine(ReplaceWhenAtRest(std::move(card)));
}

engine::Routine Card::ReplaceWhenAtRest(engine::Ref<Card> card) {
    for (;;) {
        co_await engine::WaitUntil([card] { return !card || !card->isMoving; });
        if (!card) co_return;
        const engine::Vector2 at = card->rect->anchoredPosition;
        co_await engine::NextFixedStep();
        co_await engine::NextFixedStep();
        if (!card) co_return;
        if (!card->isMoving && card->rect->anchoredPosition == at) break;
    }
    card->RefreshPosition();
}

bool Card::SetCardsBack(int idBack) {
    const ResourcesGame::MyResource* resource =
        ResourcesGame::Find(ResourcesGame::Type::Back, idBack);
    std::shared_ptr<const engine::Texture> picture =
        resource ? ResourcesGame::LoadPicture(*resource) : nullptr;
    if (!picture) {
        Log::Error("SetCardsBack: card back " + std::to_string(idBack) + " is not on the device");
        return false;
    }
    MatchTable* game = MatchTable::Current();
    if (!game) return false;
    game->cardSuit = engine::Sprite::FromTexture(picture);
    for (const engine::Ref<Card>& card : cards)
        if (card && !card->IsOpened() && card->image) card->image->sprite = game->cardSuit;
    return true;
}
