#pragma once
#include "engine/Scene.h"

namespace scenes {

// The menu scene "0_MainMenu": the title and the play control into the tournament.
void BuildMenuScene(engine::Scene& scene);

}  // namespace scenes
