#pragma once
// A lane of the twenty-one game: a running blackjack total with the one-flag Ace rule, the
// alignment that tightens it as it fills, the collapse (animated for 21 and bust, gathered for a
// stay) and the classification reported to the score board.
#include <array>
#include <functional>
#include <vector>

#include "engine/Lifetime.h"
#include "engine/Ref.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "engine/widgets/Animator.h"
#include "table/CardsStack.h"

class MatchTable;

class FinalStack : public CardsStackOf<FinalStack> {
public:
    struct SceneLevel {
        std::array<engine::Ref<FinalStack>, 3> instance{};
    };
    static inline std::array<engine::Ref<FinalStack>, 3>& Instance =
        engine::Lifetime::Scene().Get<SceneLevel>().instance;
    // The face-up spacing of a lane that is empty or holds at most three cards.
    static constexpr float kEmptyLaneSpacing = 150;

    // What the lanes tell the match and the HUD above them, which connect when their scene is
    // built. Each outcome carries the lane's id, its amount, where its effect starts, whether it
    // shows the 21 and its bonus, as the score board takes them.
    static inline engine::Signal<int, int, bool> totalChanged;  // id, total, hasAce
    static inline engine::Signal<int, int, engine::Vector2, bool, int> twentyOne;
    static inline engine::Signal<int, int, engine::Vector2, bool, int> stayed;
    static inline engine::Signal<engine::Vector2> busted;
    // Every card placed on a lane has been counted: the end of the match may be due.
    static inline engine::Signal<> cardsSettled;
    // A lane's Stay button is offered (true) or taken away (false).
    static inline engine::Signal<int, bool> stayOffered;

    float CARDS_FINAL_STACK_POSITION_DELTA_VERTICAL = kEmptyLaneSpacing;
    int stackScore = 0;
    int intenalTotal = 0;
    bool hasAce = false;
    bool fromAnimator = false;
    engine::Ref<engine::RectTransform> AnimationCardParent;
    engine::Ref<engine::Animator> animator;
    // Given in the scene: an invisible press target under the slot that is kept over the whole
    // column, so a tap anywhere on the lane's cards is a tap on the lane; and the glow shown
    // round the top card (or the slot) while a dragged card would go to this lane; once shown it
    // is drawn among the cards, just under the one in the hand.
    engine::Ref<engine::RectTransform> tapArea;
    engine::Ref<engine::GameObject> dropHighlight;

    void AlignStackCards();
    void StackScoreCal(Card& card);
    static int Score(const Card& card);
    void CardCollapse();
    void CalculateTotalStackScore();
    void EnableStayButton();
    void ClearReset();
    void OnStackClicked();
    // Where the lane's cards lie, in world units: the slot's width, from the top of the slot to
    // the bottom of its top card.
    engine::Rect ColumnRect() const;
    // Shows the drop glow on `lane` alone (none: on no lane).
    static void HighlightDropTarget(const FinalStack* lane);
    bool isHighlighted() const;
    // A collapse is under way: cards are gathering or the clear animation has not reported.
    bool isCollapsing() const { return collapsing_; }
    // A new deal: no cards, no total, nothing under way.
    void EmptyForNewDeal();

    void AddCard(Card& card) override;
    int PlaceOf(const Card& card) const override;
    engine::Vector2 GetCardPositionInStack(const Card& card) const override;
    void OnCardGot(Card&) override {}
    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void Update() override;
    float OpenedSpacing() const override { return CARDS_FINAL_STACK_POSITION_DELTA_VERTICAL; }

private:
    engine::Routine AlignRoutine(float time);
    engine::Routine GatherRoutine(float time);
    static engine::Routine SlideCard(engine::Ref<Card> card, engine::Vector2 target, float time,
                                     std::function<bool()> keepGoing);
    void SettlePlacedCards();
    void ScorePlacedCards();
    void HoldBackUnscoredCards();
    void ReportOutcome(MatchTable& game);
    void JoinHeldCards();
    const char* ClearTrigger() const { return stackScore == 21 ? "Success" : "Fail"; }

    bool collapsing_ = false;
    // Cards placed while the lane collapses; they start the lane afresh once it is emptied.
    std::vector<engine::Ref<Card>> held_;
    int scoredCount_ = 0;        // cards of `cards`, from the bottom, already in the total
    bool scoring_ = false;       // ScorePlacedCards is adding cards to the total
    bool settleOnJoin_ = false;  // the countdown ran out for cards that are still held back
    int clears_ = 0;             // times the lane has been emptied; an older alignment stands down
};
