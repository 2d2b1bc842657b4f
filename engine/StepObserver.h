#pragma once
// Watches what goes into the frame loop: each frame's time step with the screen it sees, and
// each input event as the frame delivers it. A match recorder is one; the loop runs the same
// with or without.
#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {

class StepObserver {
public:
    virtual ~StepObserver() = default;
    // A frame begins: its step, its screen size, and the touch count the backend set before
    // the frame's presses and releases apply.
    virtual void OnStep(float dt, Vector2 screen, int touchCount) = 0;
    // An event as delivered (pointer events snapped to the canvas grid).
    virtual void OnInput(const Input::Event& event) = 0;
};

}  // namespace engine
