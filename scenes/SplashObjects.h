#pragma once
#include "engine/GameObject.h"

namespace scenes {

// The online doorways (connectivity and identifier, database, file store) on the scene's
// services object, and the splash cover over everything else on the canvas.
void BuildOnlineServices(engine::GameObject* services);
void BuildSplash(engine::GameObject* canvas);

}  // namespace scenes
