/*
 * Shared pieces of the menu: a frame that fits the screen, the side-by-side arrangement for wide
 * screens, a shadowed button and the binding of presses to the menu. A builder places its parts in
 * the frame's fixed units, and the frame alone carries the scale. RoundButton returns a button
 * without an action; Bind adds one afterwards.
 */
#include "scenes/MenuSceneParts.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/RectTransform.h"
#include "scenes/MenuSceneArt.h"
#include "scenes/SceneKit.h"

namespace scenes::menu {

engine::GameObject* FittedFrame(const std::string& name, engine::GameObject* parent) {
    const engine::Vector2 canvas = engine::Engine::Current().canvas().size();
    const engine::Vector2 size =
        canvas.y >= canvas.x ? kFrameSize : engine::Vector2{kFrameSize.y, kFrameSize.x};
    engine::GameObject* frame = Node(name, parent, {0, 0}, size);
    // Never above 1: a canvas 720 wide and 1600 high gives min(1, 0.667, 0.833) = 0.667.
    const float fit = std::min({1.0f, canvas.x / size.x, canvas.y / size.y});
    frame->rectTransform().localScale = {fit, fit, 1};
    return frame;
}

namespace {
// What each half of the menu spans in the portrait column (y from, y to) and how far from the
// middle each goes on a wide screen: the brand's widest line and the row of four round buttons
// each stay inside their half of the 1920-unit width.
constexpr float kUpperSpan[2] = {-50, 900};
constexpr float kLowerSpan[2] = {-885, -150};
constexpr float kHalfOffset = 470;
}  // namespace

void SideBySide(engine::GameObject* upper, engine::GameObject* lower) {
    const engine::Vector2 canvas = engine::Engine::Current().canvas().size();
    if (canvas.y >= canvas.x) return;
    auto middle = [](const float (&span)[2]) { return (span[0] + span[1]) / 2; };
    // Cancels each half's own offset from the centre: the upper span's middle is 425, so it moves
    // down by 425; the lower one's is -517.5, so it moves up by that much.
    upper->rectTransform().anchoredPosition = {-kHalfOffset, -middle(kUpperSpan)};
    lower->rectTransform().anchoredPosition = {kHalfOffset, -middle(kLowerSpan)};
}

engine::Button* RoundButton(const std::string& name, engine::GameObject* parent,
                            engine::Vector2 position, engine::Vector2 size,
                            const std::string& label, int fontSize, engine::Color color) {
    const float radius = std::min(size.x, size.y) * 0.32f;
    // A sibling made before the button, so that it lies under it; moving or hiding the button
    // leaves the shadow where it is.
    engine::GameObject* shadow =
        Node(name + "Shadow", parent, position + engine::Vector2{0, -10}, size);
    AddImage(shadow, kButtonShadow, false)->sprite = menuart::Rounded(size, radius);

    engine::GameObject* o = Node(name, parent, position, size);
    engine::Image* face = AddImage(o, color);
    face->sprite = menuart::Rounded(size, radius);
    auto* button = o->AddComponent<engine::Button>();
    engine::Text* text = AddText(FullScreen("Label", o), label, fontSize);
    text->bold = true;
    return button;
}

void Bind(engine::Button* button, MenuManager* menu, void (MenuManager::*control)()) {
    // Looked up through a Ref at each press, since the button may outlive the menu.
    button->onClick += [m = engine::Ref<MenuManager>(menu), control] {
        if (m) (m.get()->*control)();
    };
}

void Bind(engine::Button* button, MenuManager* menu, void (MenuManager::*control)(int), int value) {
    button->onClick += [m = engine::Ref<MenuManager>(menu), control, value] {
        if (m) (m.get()->*control)(value);
    };
}

}  // namespace scenes::menu
