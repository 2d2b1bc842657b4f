/*
 * Makes the objects that scenes are put together from: a node under a parent, then the image, text
 * or button component on it. AddButton and AddPanel choose their picture by the object's size at
 * the moment of the call, so the size has to be set first, as Node does. The landscape helpers
 * work on a finished upright layout: the first call on an object stores that layout, and later
 * calls change just the landscape one.
 */
#include "scenes/SceneKit.h"

#include "assets/Theme.h"

namespace scenes {

engine::GameObject* Node(const std::string& name, engine::GameObject* parent,
                         engine::Vector2 position, engine::Vector2 size) {
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    o->rectTransform().anchoredPosition = position;
    o->rectTransform().sizeDelta = size;
    return o;
}

engine::GameObject* FullScreen(const std::string& name, engine::GameObject* parent) {
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    o->rectTransform().StretchToParent();
    return o;
}

engine::Image* AddImage(engine::GameObject* o, engine::Color color, bool raycastTarget) {
    auto* image = o->AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = raycastTarget;
    return image;
}

engine::Text* AddText(engine::GameObject* o, const std::string& text, int fontSize,
                      engine::Color color) {
    auto* t = o->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

void Outline(engine::Text* text, float width) {
    text->outline = theme::kTextRim;
    text->outlineWidth = width;
}

engine::Button* AddButton(engine::GameObject* o, engine::Color color) {
    // The rounded button picture is grey; the colour tints it.
    AddImage(o, color)->sprite = theme::Button(o->rectTransform().sizeDelta);
    return o->AddComponent<engine::Button>();
}

engine::Image* AddPanel(engine::GameObject* o) {
    engine::Image* image = AddImage(o, engine::Color::White());
    image->sprite = theme::Panel(o->rectTransform().sizeDelta);
    return image;
}

engine::Button* LabelledButton(const std::string& name, engine::GameObject* parent,
                               engine::Vector2 position, engine::Vector2 size,
                               const std::string& label, engine::Color color) {
    engine::GameObject* o = Node(name, parent, position, size);
    engine::Button* b = AddButton(o, color);
    engine::GameObject* text = FullScreen("Label", o);
    text->rectTransform().anchoredPosition.y = size.y * 0.03f;  // above the button's lip
    // Rounded down: a button 110 high works out at 49.5 and gets font size 49.
    AddText(text, label, static_cast<int>(size.y * 0.45f));
    return b;
}

namespace {
// The object's landscape layout, made from its portrait one on first use.
engine::LandscapeRect& LandscapeOf(engine::GameObject* o) {
    // A further call has to get the same component back: KeepPortrait runs only on a new one, so
    // the upright layout is taken once. Set position and size before the first landscape call.
    if (auto* existing = o->GetComponent<engine::LandscapeRect>()) return *existing;
    auto* rect = o->AddComponent<engine::LandscapeRect>();
    rect->KeepPortrait();
    return *rect;
}

engine::LandscapeRect* Applied(engine::LandscapeRect& rect) {
    // The landscape fields are written first and put into effect here, so each of the helpers
    // below ends with this call.
    rect.Reapply();
    return &rect;
}
}  // namespace

// Leaves the size as the landscape layout already has it.
engine::LandscapeRect* InLandscape(engine::GameObject* o, engine::Vector2 position) {
    engine::LandscapeRect& rect = LandscapeOf(o);
    rect.landscape.anchoredPosition = position;
    return Applied(rect);
}

engine::LandscapeRect* InLandscape(engine::GameObject* o, engine::Vector2 position,
                                   engine::Vector2 size) {
    engine::LandscapeRect& rect = LandscapeOf(o);
    rect.landscape.anchoredPosition = position;
    rect.landscape.sizeDelta = size;
    return Applied(rect);
}

engine::LandscapeRect* AnchoredInLandscape(engine::GameObject* o, engine::Vector2 anchor,
                                           engine::Vector2 position) {
    engine::LandscapeRect& rect = LandscapeOf(o);
    // Both anchors at one point, so the object is placed from there and not stretched between two.
    rect.landscape.anchorMin = rect.landscape.anchorMax = anchor;
    rect.landscape.anchoredPosition = position;
    return Applied(rect);
}

void PanelInLandscape(engine::GameObject* o, engine::Vector2 position, engine::Vector2 size) {
    engine::LandscapeRect& rect = LandscapeOf(o);
    rect.landscape.anchoredPosition = position;
    rect.landscape.sizeDelta = size;
    // A panel picture is made for one size, so the landscape size needs its own.
    rect.landscape.sprite = theme::Panel(size);
    Applied(rect);
}

}  // namespace scenes
