/*
 * Holds a value within its range and mirrors it in the anchors of the fill and handle. Pointer
 * input and SetValue share one path that constrains, stores, redraws and then notifies.
 */
#include "engine/widgets/Slider.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

float Slider::Constrain(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN would pass through the clamp and, being unequal to itself, count as a change every time.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    // Also works for a reversed range: from 10 down to 0, a value of 7.5 gives 0.25.
    return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Constrain(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    float next = Constrain(v);
    bool changed = next != value_;
    value_ = next;
    UpdateVisuals();
    if (changed) onValueChanged(value_);
}

void Slider::SetFromPointer(Vector2 screen) {
    if (!interactable) return;
    Rect r = rectTransform().WorldRect();
    if (r.width <= 0) return;
    Vector2 world = Engine::Current().canvas().ScreenToWorld(screen);
    // A press 50 into a width of 200 gives 0.25, hence 2.5 on a range of 0 to 10.
    float t = Clamp01((world.x - r.x) / r.width);
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin = {0, f->anchorMin.y};
        f->anchorMax = {t, f->anchorMax.y};
    }
    if (RectTransform* h = handleRect.get()) {
        // Both horizontal anchors meet at t, so the handle moves while the fill stretches.
        h->anchorMin = {t, h->anchorMin.y};
        h->anchorMax = {t, h->anchorMax.y};
    }
}

void Slider::RemapRefs(const CloneMap& map) {
    map.Remap(fillRect);
    map.Remap(handleRect);
}

}  // namespace engine
