#pragma once
// Lets the back key press a button on its object, as Escape closes a window on a desktop. Of
// the back-key buttons showing, only the one that appeared last answers, once per key press.
#include <cstdint>

#include "engine/Component.h"

namespace engine {

class BackKeyButton : public ComponentOf<BackKeyButton> {
public:
    BackKeyButton() = default;
    BackKeyButton(const BackKeyButton& o) : ComponentOf<BackKeyButton>(o) {}

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    uint64_t shownAt_ = 0;  // when this last became enabled, in the order of all of them
};

}  // namespace engine
