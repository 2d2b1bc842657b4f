#pragma once
// The pieces the menu scene is built from, shared by its builder files.
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/widgets/Button.h"
#include "screens/menus/MenuManager.h"

namespace scenes::menu {

inline constexpr engine::Vector2 kFrameSize{1080, 1920};
inline constexpr engine::Color kPlay{0.16f, 0.7f, 0.32f, 1};
inline constexpr engine::Color kQuiet{0.36f, 0.39f, 0.47f, 1};
inline constexpr engine::Color kChip{0, 0, 0, 0.3f};
inline constexpr engine::Color kButtonShadow{0, 0, 0, 0.3f};

// A centred frame of the canvas's reference (1080 x 1920 upright, 1920 x 1080 sideways), scaled
// down where the canvas is smaller, so the layout below it fits every screen.
engine::GameObject* FittedFrame(const std::string& name, engine::GameObject* parent);

// On a wide screen, lays the frame's two halves (each laid out for the portrait column, one
// over the other) side by side, centred; on a tall screen leaves them as they are.
void SideBySide(engine::GameObject* upper, engine::GameObject* lower);

// A rounded button on the object `name`, with a bold label and a soft shadow under it.
engine::Button* RoundButton(const std::string& name, engine::GameObject* parent,
                            engine::Vector2 position, engine::Vector2 size,
                            const std::string& label, int fontSize, engine::Color color);

// A click that calls one of the menu's controls, for as long as the menu lives.
void Bind(engine::Button* button, MenuManager* menu, void (MenuManager::*control)());
void Bind(engine::Button* button, MenuManager* menu, void (MenuManager::*control)(int), int value);

// The panels over the menu: each starts hidden and is handed to `menu`.
void BuildShopPanel(engine::GameObject* canvas, MenuManager& menu);
void BuildRatePanel(engine::GameObject* canvas, MenuManager& menu);
void BuildLoadingScreen(engine::GameObject* canvas, MenuManager& menu);

}  // namespace scenes::menu
