#include "kit/Banner.h"

#include "engine/CloneMap.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/NamedOperations.h"
#include "engine/Tween.h"

using engine::Log;

void AnimTrigger::OnEnable() {
    Log::Info("Enabling");
    engine::tween::Kill(gameObject());
    engine::Ref<AnimTrigger> self(this);
    engine::tween::AnchorPosX(rectTransform(), kRestX, 1).OnComplete([self] {
        if (self) self->StartAnim2();
    });
}

void AnimTrigger::StartAnim2() {
    Log::Info("Triggering anim 2");
    Invoke("WaitAndShow", 2);
}

void AnimTrigger::WaitAndShow() {
    Log::Info("wait and show anim 2");
    engine::Ref<AnimTrigger> self(this);
    engine::tween::AnchorPosX(rectTransform(), kOutX, 1).OnComplete([self] {
        if (self) self->HideBannerObject();
    });
}

void AnimTrigger::HideBannerObject() {
    gameObject().SetActive(false);
    // Parked on the left, so the next enable slides it in again.
    rectTransform().anchoredPosition = {-kOutX, kParkedY};
}

bool AnimTrigger::CallOperation(std::string_view name, const engine::EventArg&) {
    static const engine::NamedOperation<AnimTrigger> operations[] = {
        {"StartAnim2", &AnimTrigger::StartAnim2},
        {"WaitAndShow", &AnimTrigger::WaitAndShow},
        {"HideBannerObject", &AnimTrigger::HideBannerObject},
    };
    return engine::CallNamed(*this, name, operations);
}

void AnimTrigger::RemapRefs(const engine::CloneMap& map) { map.Remap(animator); }

bool BonusSrike::CallOperation(std::string_view name, const engine::EventArg&) {
    static const engine::NamedOperation<BonusSrike> operations[] = {
        {"ShowObject", &BonusSrike::ShowObject},
        {"HideObject", &BonusSrike::HideObject},
    };
    return engine::CallNamed(*this, name, operations);
}
