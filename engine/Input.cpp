#include "engine/Input.h"

#include "engine/Engine.h"

namespace engine {

void Input::BeginFrame() {
    downThisFrame_ = upThisFrame_ = backThisFrame_ = false;
    focusLostThisFrame_ = closeThisFrame_ = closeCancelled_ = false;
}

void Input::Apply(const Event& e) {
    switch (e.kind) {
        case EventKind::Down:
            held_ = true;
            downThisFrame_ = true;
            if (touchCount_ < 1) touchCount_ = 1;
            break;
        case EventKind::Up:
            held_ = false;
            upThisFrame_ = true;
            if (touchCount_ > 0) --touchCount_;
            break;
        case EventKind::Move: break;
        case EventKind::Back: backThisFrame_ = true; return;
        case EventKind::FocusLost: focusLostThisFrame_ = true; return;
        case EventKind::Close: closeThisFrame_ = true; return;
    }
    position_ = e.position;
    lastPosition = e.position;
}

Vector2 Input::pointerPosition() { return Engine::Current().input().position_; }
int Input::touchCount() { return Engine::Current().input().touchCount_; }
bool Input::GetPointer() { return Engine::Current().input().held_; }
bool Input::GetPointerDown() { return Engine::Current().input().downThisFrame_; }
bool Input::GetPointerUp() { return Engine::Current().input().upThisFrame_; }
bool Input::GetBackKeyDown() { return Engine::Current().input().backThisFrame_; }
bool Input::GetFocusLost() { return Engine::Current().input().focusLostThisFrame_; }
bool Input::GetCloseRequested() { return Engine::Current().input().closeThisFrame_; }
void Input::CancelClose() { Engine::Current().input().closeCancelled_ = true; }

}  // namespace engine
