#include "engine/Input.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/Engine.h"

namespace engine {

std::optional<Key> KeyFromName(std::string_view name) {
    std::string folded;
    for (char c : name) folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const KeyName& k : kKeyNames)
        if (folded == k.name) return k.key;
    return std::nullopt;
}

bool IsEditingKey(Key key) {
    for (Key k : {Key::Backspace, Key::Enter, Key::Delete, Key::Left, Key::Right})
        if (k == key) return true;
    return false;
}

CanvasPoint SnapToCanvasGrid(Vector2 canvasUnits) {
    // Far past any screen, and NaN, are held to the grid's edge (or its middle) before the cast.
    static constexpr float kReach = 1 << 26;
    // Scales to sixteenths and rounds to the nearest: 2.53 units become 40.48, then 40. NaN is
    // caught first because clamp would let it through and casting it to an integer is undefined.
    // The reach of 67108864 fits in int32_t and is exact as a float.
    auto snap = [](float units) {
        const float scaled = units * kCanvasPointsPerUnit;
        if (!(scaled == scaled)) return int32_t{0};
        return static_cast<int32_t>(std::round(std::clamp(scaled, -kReach, kReach)));
    };
    return {snap(canvasUnits.x), snap(canvasUnits.y)};
}

Input::PointerState Input::pointerState() const {
    return {position_, lastPosition, pressPosition, held_, touchCount_};
}

void Input::RestorePointerState(const PointerState& state) {
    position_ = state.position;
    lastPosition = state.lastPosition;
    pressPosition = state.pressPosition;
    held_ = state.held;
    touchCount_ = state.touchCount;
}

void Input::BeginFrame() {
    downThisFrame_ = upThisFrame_ = backThisFrame_ = false;
    focusLostThisFrame_ = closeThisFrame_ = closeCancelled_ = false;
    keysThisFrame_.clear();
    wheelThisFrame_ = 0;
    editsThisFrame_.clear();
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
        case EventKind::KeyDown:
            keysThisFrame_.insert(e.key);
            editsThisFrame_.push_back({{}, e.key});
            return;
        case EventKind::Text: editsThisFrame_.push_back({e.text, std::nullopt}); return;
        case EventKind::Wheel: {
            // Summed in 64 bits and held to the int range: a flood of notches cannot overflow.
            const int64_t sum = int64_t{wheelThisFrame_} + e.wheelSteps;
            wheelThisFrame_ = static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
            return;
        }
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
bool Input::GetKeyDown(Key key) { return Engine::Current().input().keysThisFrame_.count(key) > 0; }
int Input::GetWheelSteps() { return Engine::Current().input().wheelThisFrame_; }
const std::vector<TextEdit>& Input::GetTextEdits() {
    return Engine::Current().input().editsThisFrame_;
}
bool Input::IsTyping() { return Engine::Current().input().textInput_; }

}  // namespace engine
