#pragma once
// A lane of the twenty-one game: a running blackjack total with the one-flag Ace rule, the
// alignment that tightens it as it fills, the collapse (animated for 21 and bust, gathered for a
// stay) and the classification reported to the score board.
#include <array>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/widgets/Animator.h"
#include "table/CardsStack.h"

class FinalStack : public CardsStackOf<FinalStack> {
public:
    static inline std::array<engine::Ref<FinalStack>, 3> Instance{};

    float CARDS_FINAL_STACK_POSITION_DELTA_VERTICAL = 150;
    int stackScore = 0;
    int intenalTotal = 0;
    bool hasAce = false;
    bool fromAnimator = false;
    engine::Ref<engine::RectTransform> AnimationCardParent;
    engine::Ref<engine::Animator> animator;

    void AlignStackCards();
    void StackScoreCal(Card& card);
    static int Score(const Card& card);
    void CardCollapse();
    void CalculateTotalStackScore();
    void EnableStayButton();
    void ClearReset();
    void OnStackClicked();
    // A collapse is under way: cards are gathering or the clear animation has not reported.
    bool isCollapsing() const { return collapsing_; }

    engine::Vector2 GetCardPositionInStack(const Card& card) const override;
    engine::Vector2 GetCardPositionAtIndex(int id) const override;
    void OnCardGot(Card&) override {}
    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    float OpenedSpacing() const override { return CARDS_FINAL_STACK_POSITION_DELTA_VERTICAL; }

private:
    engine::Routine AlignRoutine(float time);
    engine::Routine GatherRoutine(float time);
    bool collapsing_ = false;
};
