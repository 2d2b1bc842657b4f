#pragma once
// Playing with the keyboard: Space turns the stock, 1, 2 and 3 send the waste's card to that
// lane, Q, W and E press the lanes' Stay buttons (Escape is the engine's back key). A key is
// a tap on what it names, delivered through the pointer input like any other tap, so a key
// does exactly what the tap would do there, and nothing when something covers the table.
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Ref.h"

class KeyboardPlay : public engine::ComponentOf<KeyboardPlay> {
public:
    // The key hints drawn beside the stock, the lanes and the Stay buttons; shown on a desktop,
    // where there is a keyboard (a device that reports how it is held is a phone or tablet).
    std::vector<engine::Ref<engine::GameObject>> hints;

    // What the key taps, or nothing when the key plays no part or its target is missing.
    static engine::GameObject* TargetOf(engine::Key key);

    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Start() override;
    void Update() override;

private:
    // The release of the tap whose press went out last frame.
    std::optional<engine::Vector2> pendingRelease_;
};
