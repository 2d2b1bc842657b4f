#pragma once
// A scene: the root objects of one loaded level. Scenes are built in code by a builder
// registered under the scene's name; SceneManager::LoadScene replaces the active scene at the end
// of the frame. Class-level (static) fields of the game live outside scenes and survive loads.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

private:
    friend class GameObject;
    friend class Engine;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
public:
    static void LoadScene(std::string_view name);
    static const std::string& activeSceneName();
};

}  // namespace engine
