#include "screens/help/InGameTutorial.h"

#include "engine/CloneMap.h"
#include "engine/NamedOperations.h"
#include "engine/Tween.h"
#include "match/Game.h"
#include "match/MatchStart.h"

namespace {
void Show(const engine::Ref<engine::GameObject>& o, bool shown) {
    if (o) o->SetActive(shown);
}
}  // namespace

void InGameTutorial::AnimationCompleted() {
    switch (counter) {
        case 1:
            // Until the first card is turned the hand keeps tapping the stock (the clock holds
            // while the hand shows, so a record made before this replays by the old timing).
            if (matchstart::Rules() >= matchstart::kRulesThird && !CardToDrag() &&
                Game::Steps() == 0)
                return;
            ShowLaneHint();
            Glide({-320, 0});
            break;
        case 2:
            ShowLaneHint();
            GlideX(0);
            break;
        case 3:
            Show(TaponDack, false);
            Show(FirstText, false);
            Show(SecondText, true);
            GlideX(320);
            break;
        case 4:
            ResetObject();
            break;
        default:  // 0: the first tap on the stock; 5 and on: the overlay has gone
            break;
    }
    ++counter;
}

bool InGameTutorial::CardToDrag() const { return !waste || waste->CardCount() > 0; }

void InGameTutorial::ShowLaneHint() {
    const bool card = CardToDrag();
    Show(TaponDack, !card);
    Show(FirstText, card);
}

void InGameTutorial::Update() {
    // While the hand points at the first lanes, the hint follows the table.
    if (counter == 2 || counter == 3) ShowLaneHint();
}

void InGameTutorial::Glide(engine::Vector2 target) {
    if (animator) animator->SetEnabled(false);
    if (handTransform) AfterGlide(engine::tween::AnchorPos(*handTransform, target, 1));
}

void InGameTutorial::GlideX(float x) {
    if (animator) animator->SetEnabled(false);
    if (handTransform) AfterGlide(engine::tween::AnchorPosX(*handTransform, x, 1));
}

void InGameTutorial::AfterGlide(engine::Tweener glide) {
    engine::Ref<InGameTutorial> self(this);
    glide.OnComplete([self] {
        if (self) self->FirstMoveCompleted();
    });
}

void InGameTutorial::FirstMoveCompleted() {
    if (animator) animator->SetEnabled(true);
}

void InGameTutorial::ResetObject() {
    Show(FirstText, false);
    Show(SecondText, false);
    Show(TaponDack, false);
    Show(Parent, false);
}

bool InGameTutorial::CallOperation(std::string_view name, const engine::EventArg&) {
    static const engine::NamedOperation<InGameTutorial> operations[] = {
        {"AnimationCompleted", &InGameTutorial::AnimationCompleted},
        {"FirstMoveCompleted", &InGameTutorial::FirstMoveCompleted},
        {"ResetObject", &InGameTutorial::ResetObject},
    };
    return engine::CallNamed(*this, name, operations);
}

void InGameTutorial::RemapRefs(const engine::CloneMap& map) {
    map.Remap(TaponDack);
    map.Remap(FirstText);
    map.Remap(SecondText);
    map.Remap(Parent);
    map.Remap(handTransform);
    map.Remap(animator);
    map.Remap(waste);
}
