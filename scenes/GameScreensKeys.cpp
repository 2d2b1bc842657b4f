// Keyboard play on the table: the component that turns keys into taps, and the small key hints
// beside what each key taps (children of those objects, so they follow every re-layout).
#include <string>

#include "assets/Theme.h"
#include "screens/hud/KeyboardPlay.h"
#include "scenes/GameScreensKit.h"
#include "scenes/SceneKit.h"

namespace scenes::screens {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

constexpr Color kHintShade{0, 0, 0, 0.55f};
constexpr float kHintHeight = 52;
// A Stay button's key sits on its top right corner, inside the button's width and clear of its
// label, so it never reaches the next button however close the layout puts them.
constexpr Vector2 kStayHint{92, 54};

GameObject* Hint(GameObject* owner, const std::string& key, Vector2 position, float width) {
    GameObject* badge = Node("KeyHint", owner, position, {width, kHintHeight});
    AddImage(badge, kHintShade, false);
    AddText(FullScreen("Key", badge), key, 34, theme::kGold)->bold = true;
    return badge;
}

}  // namespace

void BuildKeyboardPlay(GameObject* canvas, UI& ui) {
    auto* keys = Node("KeyboardPlay", canvas)->AddComponent<KeyboardPlay>();
    GameObject* table = canvas->FindChild("Table");
    if (!table) return;
    if (GameObject* stock = table->FindChild("ClosedStack"))
        keys->hints.emplace_back(Hint(stock, "SPACE", {-125, -220}, 130));
    for (int lane = 0; lane < 3; ++lane) {
        const std::string number = std::to_string(lane + 1);
        if (GameObject* slot = table->FindChild("FinalStack" + std::to_string(lane)))
            keys->hints.emplace_back(Hint(slot, number, {-95, 228}, 56));
        if (engine::Button* stay = ui.stay[static_cast<size_t>(lane)].get())
            keys->hints.emplace_back(Hint(&stay->gameObject(), std::string(1, "QWE"[lane]), kStayHint, kHintHeight));
    }
}

}  // namespace scenes::screens
