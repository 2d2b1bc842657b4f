/*
 * Forwards the static time and scene calls to the current Engine, so they need one to exist.
 */
#include "engine/Time.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

float Time::deltaTime() { return Engine::Current().deltaTime(); }
float Time::fixedDeltaTime() { return Engine::Current().fixedDeltaTime(); }
double Time::time() { return Engine::Current().time(); }
uint64_t Time::frameCount() { return Engine::Current().frameCount(); }

Scene::Scene(std::string name) : name_(std::move(name)) {}
// Defined here because destroying roots_ needs the complete GameObject, which the scene header
// only declares.
Scene::~Scene() = default;

void SceneManager::LoadScene(std::string_view name) { Engine::Current().RequestSceneLoad(name); }
const std::string& SceneManager::activeSceneName() {
    return Engine::Current().activeScene().name();
}

}  // namespace engine
