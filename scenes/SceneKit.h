#pragma once
// Small helpers for building scenes in code: objects with a rectangle, images, texts, buttons.
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/RectTransform.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/LandscapeRect.h"
#include "engine/widgets/Text.h"

namespace scenes {

engine::GameObject* Node(const std::string& name, engine::GameObject* parent,
                         engine::Vector2 position = {}, engine::Vector2 size = {100, 100});
// An object that covers its whole parent.
engine::GameObject* FullScreen(const std::string& name, engine::GameObject* parent);
engine::Image* AddImage(engine::GameObject* o, engine::Color color, bool raycastTarget = true);
engine::Text* AddText(engine::GameObject* o, const std::string& text, int fontSize,
                      engine::Color color = engine::Color::White());
engine::Button* AddButton(engine::GameObject* o, engine::Color color);
// A dark rim round the letters, for text that lies on the table's cloth or on effects.
void Outline(engine::Text* text, float width = 4);
// A rounded panel picture the size of the object.
engine::Image* AddPanel(engine::GameObject* o);
// A labelled button as a child of `parent`.
engine::Button* LabelledButton(const std::string& name, engine::GameObject* parent,
                               engine::Vector2 position, engine::Vector2 size,
                               const std::string& label, engine::Color color);

// Where the object goes on a landscape canvas; its portrait layout is the one it has now. The
// size, when given, is its size there; the anchor, the screen point it is placed from there.
engine::LandscapeRect* InLandscape(engine::GameObject* o, engine::Vector2 position);
engine::LandscapeRect* InLandscape(engine::GameObject* o, engine::Vector2 position,
                                   engine::Vector2 size);
engine::LandscapeRect* AnchoredInLandscape(engine::GameObject* o, engine::Vector2 anchor,
                                           engine::Vector2 position);
// A panel's place and size on a landscape canvas, with its rounded picture made to that size.
void PanelInLandscape(engine::GameObject* o, engine::Vector2 position, engine::Vector2 size);

}  // namespace scenes
