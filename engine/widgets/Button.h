#pragma once
// A control that runs its click actions when pressed and released over it while interactable.
// A non-interactable button still takes the press (nothing below it reacts) and shows its
// disabled tint.
#include "engine/Action.h"
#include "engine/Ref.h"
#include "engine/widgets/Graphic.h"

namespace engine {

class Button : public ComponentOf<Button> {
public:
    Action onClick;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    // What a click does, for controls that forward clicks.
    void Click();

    bool ReceivesPointer() const override { return true; }
    void OnPointerClick(const PointerEvent&) override { Click(); }
    void RemapRefs(const CloneMap& map) override;

protected:
    void Awake() override;

private:
    void ApplyTint();
    bool interactable_ = true;
};

}  // namespace engine
