#pragma once
// The screen where the player types their display name (screens/settings/NameEntry runs it).
#include "engine/GameObject.h"
#include "engine/widgets/Button.h"

class MenuManager;
class NameEntry;

namespace scenes {

// Built hidden, over everything under `root`.
NameEntry* BuildNameScreen(engine::GameObject* root);
// The settings' row that shows the player's name and opens `entry` to change it.
void AddNameControl(engine::GameObject* settingsScreen, NameEntry* entry);
// PLAY asks for the name first while the player has not been asked.
void AskNameBeforePlay(engine::Button& play, NameEntry* entry, MenuManager* menu);

}  // namespace scenes
