#pragma once
// What the player sees of the game scene's screens: which panels show, the popups open above
// them, and the finish popup's widgets.
#include <set>
#include <vector>

#include "engine/GameObject.h"
#include "screens/hud/FinishPopUp.h"
#include "screens/hud/UI.h"

namespace screenprobe {

inline std::set<UI::Menu> ShowingScreens() {
    std::set<UI::Menu> showing;
    for (int m = 0; m < UI::kMenuCount; ++m) {
        const auto& panel = UI::Instance->menus[static_cast<size_t>(m)];
        if (panel && panel->activeInHierarchy()) showing.insert(static_cast<UI::Menu>(m));
    }
    return showing;
}

// Popups of one kind copied above the screens and not yet on their way out.
template <typename T>
std::vector<T*> OpenPopups() {
    std::vector<T*> open;
    for (const auto& child : UI::Instance->gameObject().children())
        if (!child->isDestroyPending())
            if (T* t = child->GetComponent<T>()) open.push_back(t);
    return open;
}

inline FinishPopUp& Finish() {
    return *UI::Instance->finishPopUp->GetComponent<FinishPopUp>();
}

}  // namespace screenprobe
