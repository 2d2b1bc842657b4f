#pragma once
// What lies over the table during a match: the first-time tutorial pages, the first-play hand
// that shows a new player the first moves, and the pause menu.
#include "engine/GameObject.h"

class CardsStack;
class Game;

namespace scenes {

// Each builds its object under `root`, hidden, and hands it to the match controller.
void BuildTutorialScreen(engine::GameObject* root, Game& game);
void BuildInGameTutorial(engine::GameObject* root, Game& game, CardsStack& waste);
void BuildPauseMenu(engine::GameObject* root, Game& game);

}  // namespace scenes
