#include "screens/hud/KeyboardPlay.h"

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "screens/hud/UI.h"
#include "table/Card.h"
#include "table/ClosedStack.h"
#include "table/FinalStack.h"

using engine::Key;

namespace {
constexpr Key kKeys[] = {Key::Space, Key::Digit1, Key::Digit2, Key::Digit3,
                         Key::Q,     Key::W,      Key::E};

int LaneOf(Key key) {
    switch (key) {
        case Key::Digit1: case Key::Q: return 0;
        case Key::Digit2: case Key::W: return 1;
        case Key::Digit3: case Key::E: return 2;
        default: return -1;
    }
}

engine::Vector2 ScreenCentre(const engine::GameObject& o) {
    engine::Rect r = o.rectTransform().WorldRect();
    return engine::Engine::Current().canvas().WorldToScreen({r.x + r.width / 2, r.y + r.height / 2});
}
}  // namespace

engine::GameObject* KeyboardPlay::TargetOf(Key key) {
    if (key == Key::Space) {
        ClosedStack* stock = ClosedStack::Instance.get();
        if (!stock) return nullptr;
        Card* top = stock->GetLastCard();
        return top ? &top->gameObject() : &stock->gameObject();
    }
    const int lane = LaneOf(key);
    if (lane < 0) return nullptr;
    if (key == Key::Q || key == Key::W || key == Key::E) {
        UI* ui = UI::Instance.get();
        engine::Button* stay = ui ? ui->stay[static_cast<size_t>(lane)].get() : nullptr;
        return stay ? &stay->gameObject() : nullptr;
    }
    FinalStack* target = FinalStack::Instance[static_cast<size_t>(lane)].get();
    return target ? &target->gameObject() : nullptr;
}

void KeyboardPlay::Start() {
    const bool desktop = !engine::Engine::Current().backend().deviceOrientation().has_value();
    for (auto& hint : hints)
        if (hint) hint->SetActive(desktop);
}

void KeyboardPlay::Update() {
    engine::Input& input = engine::Engine::Current().input();
    if (pendingRelease_) {
        input.QueuePointerUp(*pendingRelease_);
        pendingRelease_.reset();
        return;
    }
    // A finger or the mouse already holds something: the key would cut into its gesture. Keys
    // that type into a field are the field's.
    if (engine::Input::GetPointer() || engine::Input::IsTyping()) return;
    for (Key key : kKeys) {
        if (!engine::Input::GetKeyDown(key)) continue;
        engine::GameObject* target = TargetOf(key);
        if (!target || !target->activeInHierarchy()) return;
        const engine::Vector2 at = ScreenCentre(*target);
        input.QueuePointerDown(at);
        pendingRelease_ = at;
        return;  // one tap at a time, as one finger would
    }
}

void KeyboardPlay::RemapRefs(const engine::CloneMap& map) {
    for (auto& hint : hints) map.Remap(hint);
}
