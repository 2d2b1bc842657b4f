#include "kit/Constants.h"

#include "engine/Engine.h"

void Constants::Start() {
    engine::Engine& e = engine::Engine::Current();
    RESOURCES_PATH = e.dataFolder();
    SCREEN_SCALE_FACTOR = e.canvas().scaleFactor();
}
