#pragma once
// A horizontal slider: a value between minValue and maxValue, set by pressing or dragging along
// the slider's rectangle; the fill and handle follow the value.
#include "engine/Action.h"
#include "engine/Ref.h"
#include "engine/RectTransform.h"

namespace engine {

class Slider : public ComponentOf<Slider> {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Event<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v);              // notifies on change
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;

    bool ReceivesPointer() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override { SetFromPointer(e.position); }
    void OnPointerDrag(const PointerEvent& e) override { SetFromPointer(e.position); }
    void RemapRefs(const CloneMap& map) override;

private:
    float Constrain(float v) const;
    void SetFromPointer(Vector2 screen);
    void UpdateVisuals();
    float value_ = 0;
};

}  // namespace engine
