// Keyboard play on the table: the component that turns keys into taps, and the small key hints
// beside what each key taps (children of those objects, so they follow every re-layout).
#include <string>

#include "assets/Theme.h"
#include "presentation/KeyboardPlay.h"
#include "scenes/GameScreensKit.h"
#include "scenes/SceneKit.h"

namespace scenes::screens {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

constexpr Color kHintShade{0, 0, 0, 0.55f};

GameObject* Hint(GameObject* owner, const std::string& key, Vector2 position, float width) {
    GameObject* badge = Node("KeyHint", owner, position, {width, 52});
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
            keys->hints.emplace_back(Hint(&stay->gameObject(), std::string(1, "QWE"[lane]), {132, 0}, 56));
    }
}

}  // namespace scenes::screens
