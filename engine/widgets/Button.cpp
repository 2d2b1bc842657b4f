/*
 * Lets a click through only while the button is interactable, active and enabled, and shows that
 * first state through the target graphic's tint, leaving the graphic's own colour untouched.
 */
#include "engine/widgets/Button.h"

#include "engine/GameObject.h"

namespace engine {

void Button::Awake() {
    if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
    ApplyTint();
}

void Button::SetInteractable(bool value) {
    interactable_ = value;
    ApplyTint();
}

void Button::Click() {
    if (interactable_ && isActiveAndEnabled()) onClick();
}

void Button::ApplyTint() {
    if (Graphic* g = targetGraphic.get()) g->tint = interactable_ ? normalColor : disabledColor;
}

void Button::RemapRefs(const CloneMap& map) { map.Remap(targetGraphic); }

}  // namespace engine
