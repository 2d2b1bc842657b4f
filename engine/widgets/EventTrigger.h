#pragma once
// Binds pointer events on its object to actions (a card's press and release, a lane's tap).
#include "engine/Action.h"
#include "engine/Component.h"

namespace engine {

class EventTrigger : public ComponentOf<EventTrigger> {
public:
    Action onPointerDown;
    Action onPointerUp;
    Action onPointerClick;

    bool ReceivesPointer() const override { return true; }
    void OnPointerDown(const PointerEvent&) override { onPointerDown(); }
    void OnPointerUp(const PointerEvent&) override { onPointerUp(); }
    void OnPointerClick(const PointerEvent&) override { onPointerClick(); }
};

}  // namespace engine
