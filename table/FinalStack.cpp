#include "table/FinalStack.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/widgets/EventTrigger.h"
#include "kit/Constants.h"
#include "table/Card.h"
#include "table/MatchTable.h"
#include "table/OpenedStack.h"

using engine::Log;
using engine::Vector2;

namespace {
constexpr float kAlignStepTime = 0.05f;
constexpr float kGatherStepTime = 0.1f;
constexpr float kGlideTime = 0.15f;
}  // namespace

void FinalStack::Awake() {
    deckType = DeckType::Overlay;
    if (id < 0 || id >= static_cast<int>(Instance.size())) {
        Log::Error("FinalStack " + name() + ": id " + std::to_string(id) + " is outside 0 to 2");
    } else {
        Instance[static_cast<size_t>(id)] = this;
    }
    if (auto* trigger = gameObject().GetComponent<engine::EventTrigger>()) {
        engine::Ref<FinalStack> self(this);
        trigger->onPointerClick += [self] {
            if (self) self->OnStackClicked();
        };
    }
}

void FinalStack::RemapRefs(const engine::CloneMap& map) {
    map.Remap(AnimationCardParent);
    map.Remap(animator);
    map.Remap(tapArea);
    map.Remap(dropHighlight);
}

engine::Rect FinalStack::ColumnRect() const {
    engine::Rect column = Rect().WorldRect();
    const Card* top = GetLastCard();
    if (top && top->rect) {
        const float bottom = std::min(column.y, top->rect->WorldRect().y);
        column.height += column.y - bottom;
        column.y = bottom;
    }
    return column;
}

// The tap area follows the column as cards land, tighten and clear.
void FinalStack::Update() {
    if (!tapArea) return;
    const engine::Rect column = ColumnRect();
    const Vector2 scale = Rect().lossyScale();
    if (scale.x <= 0 || scale.y <= 0) return;
    tapArea->pivot = {0.5f, 1};
    tapArea->sizeDelta = {column.width / scale.x, column.height / scale.y};
    tapArea->SetPosition({column.x + column.width / 2, column.y + column.height, 0});
}

void FinalStack::HighlightDropTarget(const FinalStack* lane) {
    for (const engine::Ref<FinalStack>& each : Instance) {
        if (!each || !each->dropHighlight) continue;
        const bool on = each.get() == lane;
        engine::GameObject& glow = *each->dropHighlight;
        if (on) {
            // Drawn over the lane's cards (the frame is a ring) and under the card in the hand,
            // which the drag puts back on top.
            if (Card::cardsParent && glow.parent() != &Card::cardsParent->gameObject())
                glow.SetParent(&Card::cardsParent->gameObject(), true);
            glow.SetAsLastSibling();
            const Card* top = each->GetLastCard();
            const engine::Rect around =
                top && top->rect ? top->rect->WorldRect() : each->Rect().WorldRect();
            glow.rectTransform().SetPosition(
                {around.x + around.width / 2, around.y + around.height / 2, 0});
        }
        if (glow.activeSelf() != on) glow.SetActive(on);
    }
}

bool FinalStack::isHighlighted() const { return dropHighlight && dropHighlight->activeSelf(); }

// A card placed on a collapsing lane is held back: it glides onto the lane as usual and its
// placement counts as usual, but it stays out of the list that is being gathered or animated and
// classified. Once the lane is emptied it joins as the new first card and is scored then.
void FinalStack::AddCard(Card& card) {
    if (PlaceOf(card) >= 0) return;
    (collapsing_ ? held_ : cards).emplace_back(&card);
}

int FinalStack::PlaceOf(const Card& card) const {
    if (int index = IndexOf(card); index >= 0) return index;
    for (size_t i = 0; i < held_.size(); ++i)
        if (held_[i].get() == &card) return CardCount() + static_cast<int>(i);
    return -1;
}

// Held cards wait just below the cards of the collapse.
Vector2 FinalStack::GetCardPositionInStack(const Card& card) const {
    return GetCardPositionAtIndex(std::min(card.cardData.idInStack, CardCount()));
}

void FinalStack::AlignStackCards() {
    StartRoutine(AlignRoutine(kAlignStepTime));
}

engine::Routine FinalStack::SlideCard(engine::Ref<Card> card, Vector2 target, float time,
                                      std::function<bool()> keepGoing) {
    const Vector2 start = card->rect->anchoredPosition;
    float t = 0;
    do {
        t += (1 / time) * engine::Time::fixedDeltaTime();
        if (!card || (keepGoing && !keepGoing())) co_return;
        card->rect->anchoredPosition = {engine::Lerp(start.x, target.x, t),
                                        engine::Lerp(start.y, target.y, t)};
        co_await engine::NextFixedStep();
    } while (t <= 1);
}

// The lane tightens once it holds 4 cards and again at 6. A player who plays fast can place the
// next card before the countdown of the 4th (or 6th) runs out, or while the cards still glide
// up; the spacing then follows the count, and every card slides to its place under the new
// spacing, so the lane never keeps a gap the others have lost.
engine::Routine FinalStack::AlignRoutine(float time) {
    const int round = clears_;
    // A collapse that begins meanwhile takes the cards over: the alignment leaves them alone.
    auto undisturbed = [this, round] { return !collapsing_ && clears_ == round; };
    const int count = CardCount();
    const float closed = Constants::CARDS_STACK_POSITION_DELTA_VERTICAL_CLOSED;
    const float spacing = kEmptyLaneSpacing - closed * ((count >= 4 ? 1.0f : 0) + (count >= 6 ? 1.0f : 0));
    if (spacing < CARDS_FINAL_STACK_POSITION_DELTA_VERTICAL && undisturbed()) {
        // Set first, so that a card placed while the others slide is placed in the new layout.
        CARDS_FINAL_STACK_POSITION_DELTA_VERTICAL = spacing;
        for (int i = 1; i < CardCount() && undisturbed(); ++i) {
            engine::Ref<Card> card = cards[static_cast<size_t>(i)];
            if (!card) continue;
            co_await SlideCard(card, GetCardPositionAtIndex(i), time, undisturbed);
        }
        if (undisturbed()) Log::Info("Alligning done");
    }
    SettlePlacedCards();
}

void FinalStack::SettlePlacedCards() {
    if (collapsing_ && !held_.empty()) {
        settleOnJoin_ = true;
        return;
    }
    ScorePlacedCards();
    cardsSettled();
}

// Every placed card is added once, in the order placed: a countdown taken over by a later
// placement, or an alignment still gliding, does not skip any.
void FinalStack::ScorePlacedCards() {
    scoring_ = true;
    while (!collapsing_ && scoredCount_ < CardCount()) {
        Card* card = cards[static_cast<size_t>(scoredCount_++)].get();
        if (card) StackScoreCal(*card);
    }
    scoring_ = false;
}

int FinalStack::Score(const Card& card) {
    switch (card.cardData.number) {
        case CardData::Number::Ace:
            return 11;
        case CardData::Number::Jack:
        case CardData::Number::Queen:
        case CardData::Number::King:
            return 10;
        default:
            return static_cast<int>(card.cardData.number) + 1;
    }
}

void FinalStack::StackScoreCal(Card& card) {
    const int value = Score(card);
    intenalTotal += value;
    // One flag, not a count of Aces: lowering clears it even when the Ace just added still
    // counts 11, so Ace, Ace is a hard 12 and a Ten after it busts.
    auto adjust = [this] {
        if (intenalTotal >= 22) {
            stackScore -= 10;
            hasAce = false;
        } else if (intenalTotal == 21) {
            hasAce = false;
        }
    };
    if (card.cardData.number == CardData::Number::Ace) {
        hasAce = true;
        adjust();
    } else if (hasAce) {
        adjust();
    }
    stackScore += value;
    MatchTable* game = MatchTable::Current();
    totalChanged(id, stackScore, hasAce);
    if (stackScore >= 22) CardCollapse();
    if (stackScore == 21) {
        if (game) game->streakCounter += 1;
        CardCollapse();
    } else if (game) {
        game->streakCounter = 0;
    }
}

void FinalStack::CardCollapse() {
    if (cards.empty()) return;
    if (collapsing_) {
        // The end of the match asks every lane again: a clear animation gets its trigger once
        // more, but a gathering is never started twice (it would classify the lane twice).
        if (fromAnimator && animator) animator->SetTrigger(ClearTrigger());
        return;
    }
    if (!scoring_) {
        // Stay (or the end of the match) while the lane still aligns: count its cards first.
        ScorePlacedCards();
        if (collapsing_) return;
    }
    HoldBackUnscoredCards();
    collapsing_ = true;
    if (stackScore <= 20) {
        fromAnimator = false;
        StartRoutine(GatherRoutine(kGatherStepTime));
        return;
    }
    if (!animator) {
        Log::Error("FinalStack " + std::to_string(id) + " has no animator: cleared at once");
        fromAnimator = false;
        CalculateTotalStackScore();
        return;
    }
    fromAnimator = true;
    if (AnimationCardParent)
        for (const engine::Ref<Card>& card : cards)
            if (card) card->gameObject().SetParent(&AnimationCardParent->gameObject(), true);
    animator->SetTrigger(ClearTrigger());
}

// Cards above the one that made 21 or bust were placed before the collapse, but they are not
// part of it: they wait with the cards placed during it, and are scored once they join.
void FinalStack::HoldBackUnscoredCards() {
    if (scoredCount_ >= CardCount()) return;
    held_.insert(held_.begin(), cards.begin() + scoredCount_, cards.end());
    cards.erase(cards.begin() + scoredCount_, cards.end());
    settleOnJoin_ = true;
}

engine::Routine FinalStack::GatherRoutine(float time) {
    const Vector2 target = Rect().anchoredPosition;
    for (size_t i = 0; i < cards.size(); ++i)
        if (engine::Ref<Card> card = cards[i]) co_await SlideCard(card, target, time, {});
    CalculateTotalStackScore();
}

void FinalStack::CalculateTotalStackScore() {
    // A report that finds no collapse under way belongs to a deal that has been replaced.
    if (!collapsing_) return;
    stayOffered(id, false);
    hasAce = false;
    if (MatchTable* game = MatchTable::Current()) {
        totalChanged(id, 0, false);
        ReportOutcome(*game);
    }
    if (!fromAnimator)
        for (const engine::Ref<Card>& card : cards)
            if (card) card->rect->localScale = {0, 0, 0};
    stackScore = 0;
    intenalTotal = 0;
    cards.clear();
    CARDS_FINAL_STACK_POSITION_DELTA_VERTICAL = kEmptyLaneSpacing;
    scoredCount_ = 0;
    collapsing_ = false;
    ++clears_;
    JoinHeldCards();
}

// Exactly one outcome per collapse: a special 21 leaves 0 on the lane, which is not a stay too.
void FinalStack::ReportOutcome(MatchTable& game) {
    if (stackScore >= 22) {
        busted(GlobalAnchorPosition);
        return;
    }
    const int count = CardCount();
    if (stackScore == 21) {
        stackScore = 400;
        int bonus = 0;
        auto seven = [this](size_t i) {
            return cards[i] && CardData::NumberName(cards[i]->cardData.number) == "Seven";
        };
        if (count == 5) {
            Log::Info("5 cards + 21 = 1000pts");
            stackScore = 0;
            bonus = 1000;
        } else if (count > 5) {
            Log::Info("card score is Vip-21 " + std::to_string(stackScore));
        } else if (count == 3 && seven(0) && seven(1) && seven(2)) {
            stackScore = 0;
            Log::Info("777 = 600pts " + std::to_string(stackScore));
            bonus = 600;
        }
        game.twentyOnes += 1;
        twentyOne(id, stackScore, GlobalAnchorPosition, true, bonus);
        return;
    }
    Log::Info("cards + stay ");
    int bonus = 0;
    if (count == 5) {
        bonus = 800;
        Log::Info("5 cards + stay = 800pts");
    }
    stayed(id, stackScore, GlobalAnchorPosition, false, bonus);
}

void FinalStack::JoinHeldCards() {
    std::vector<engine::Ref<Card>> joining;
    joining.swap(held_);
    for (const engine::Ref<Card>& ref : joining) {
        Card* card = ref.get();
        if (!card) continue;
        cards.emplace_back(card);
        card->cardData.idInStack = CardCount() - 1;
        card->PlayAnimation(card->SmoothMoveRect(GetCardPositionInStack(*card), kGlideTime));
    }
    if (!settleOnJoin_) return;
    // Their countdown has already run out: score them now, as it would have.
    settleOnJoin_ = false;
    AlignStackCards();
    const OpenedStack* waste = OpenedStack::Instance.get();
    if (waste && waste->cards.empty()) EnableStayButton();
}

void FinalStack::EnableStayButton() {
    if (cards.empty() || collapsing_) return;
    stayOffered(id, true);
}

void FinalStack::ClearReset() {
    if (!AnimationCardParent) return;
    engine::GameObject& parent = AnimationCardParent->gameObject();
    // Only the cards leave: the clear's own glow and sparks belong to the container.
    for (size_t i = parent.childCount(); i-- > 0;) {
        engine::GameObject* child = parent.GetChild(i);
        if (!child->GetComponent<Card>()) continue;
        child->rectTransform().localScale = {0, 0, 0};
        child->SetParent(nullptr, true);
    }
}

void FinalStack::OnStackClicked() {
    const OpenedStack* waste = OpenedStack::Instance.get();
    if (!waste || waste->CardCount() != 1) return;
    if (Card* card = waste->GetLastCard()) card->FinalStackClicked(*this);
}

void FinalStack::EmptyForNewDeal() {
    StopAllRoutines();
    if (dropHighlight) dropHighlight->SetActive(false);
    cards.clear();
    held_.clear();
    stackScore = 0;
    intenalTotal = 0;
    hasAce = false;
    fromAnimator = false;
    CARDS_FINAL_STACK_POSITION_DELTA_VERTICAL = kEmptyLaneSpacing;
    scoredCount_ = 0;
    collapsing_ = false;
    settleOnJoin_ = false;
    ++clears_;
}
