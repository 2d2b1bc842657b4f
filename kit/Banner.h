#pragma once
// Decorative motion of the game scene: a banner that slides in from the left each time its
// object is enabled, rests, slides out to the right and switches itself off; and a component
// whose two actions show or hide its own object.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Ref.h"
#include "engine/widgets/Animator.h"

class AnimTrigger : public engine::ComponentOf<AnimTrigger> {
public:
    static constexpr float kRestX = 0;
    static constexpr float kOutX = 1258.169f;
    static constexpr float kParkedY = 272.0338f;

    engine::Ref<engine::Animator> animator;  // set by the scene; the cycle does not use it

    void StartAnim2();
    void WaitAndShow();
    void HideBannerObject();

    bool CallOperation(std::string_view name, const engine::EventArg& arg) override;
    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void OnEnable() override;
};

class BonusSrike : public engine::ComponentOf<BonusSrike> {
public:
    void ShowObject() { gameObject().SetActive(true); }
    void HideObject() { gameObject().SetActive(false); }
    bool CallOperation(std::string_view name, const engine::EventArg& arg) override;
};
