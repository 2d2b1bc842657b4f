#pragma once
// The first-play overlay's pointing hand: it taps the stock, then glides to each lane in turn
// with its hint, and hides the whole overlay after the last lane. The hand's animator plays one
// tap, whose animation event calls AnimationCompleted; each glide stops the animator, and the
// glide's end starts it again for the next tap.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/RectTransform.h"
#include "engine/Tween.h"
#include "engine/widgets/Animator.h"
#include "table/CardsStack.h"

class InGameTutorial : public engine::ComponentOf<InGameTutorial> {
public:
    engine::Ref<engine::GameObject> TaponDack, FirstText, SecondText, Parent;
    int counter = 0;  // animation steps completed
    engine::Ref<engine::RectTransform> handTransform;
    engine::Ref<engine::Animator> animator;
    // The waste, when the table has one: while it holds no card there is nothing to drag, so
    // the hand keeps tapping the stock until the first card is turned, and the lanes' hint asks
    // for a card first.
    engine::Ref<CardsStack> waste;

    // The hand's animation event.
    void AnimationCompleted();
    // Every glide ends here: the animator plays again.
    void FirstMoveCompleted();
    void ResetObject();

    bool CallOperation(std::string_view name, const engine::EventArg& arg) override;
    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Update() override;

private:
    bool CardToDrag() const;
    void ShowLaneHint();
    void Glide(engine::Vector2 target);
    void GlideX(float x);
    void AfterGlide(engine::Tweener glide);
};
