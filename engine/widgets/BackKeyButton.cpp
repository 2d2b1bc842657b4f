#include "engine/widgets/BackKeyButton.h"

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Registry.h"
#include "engine/widgets/Button.h"

namespace engine {

namespace {
uint64_t shownCount = 0;
std::vector<Handle> all;  // every back-key button made, live or gone
}  // namespace

void BackKeyButton::Awake() { all.push_back(handle()); }

void BackKeyButton::OnEnable() { shownAt_ = ++shownCount; }

void BackKeyButton::Update() {
    if (!Input::GetBackKeyDown()) return;
    std::erase_if(all, [](Handle h) { return !registry::LookupComponent(h); });
    // The newest showing one answers; every other one leaves the key to it.
    for (Handle h : all) {
        auto* other = static_cast<BackKeyButton*>(registry::LookupComponent(h));
        if (other != this && other->isActiveAndEnabled() && other->shownAt_ > shownAt_) return;
    }
    auto* button = gameObject().GetComponent<Button>();
    if (button && button->interactable()) button->Click();
}

}  // namespace engine
