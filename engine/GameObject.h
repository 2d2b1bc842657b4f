#pragma once
// Scene objects: a name, an active flag, a parent and ordered children (sibling order is draw
// order and hit-test order), a rectangle transform, and the components they own.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {

class RectTransform;
class Scene;

class GameObject {
public:
    // Creates an object as the last child of `parent`, or as a root of the active scene.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    // Copies `original` with its whole subtree and components as the last child of `parent`
    // (or a root); references inside the copied tree point into the copy.
    static GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Marks the object for destruction at the end of the frame.
    static void Destroy(GameObject* object);
    // Destroys one component at the end of the frame, or once `delay` seconds have passed.
    static void Destroy(Component* component, float delay = 0);
    // The first active object of that name in the active scene.
    static GameObject* Find(std::string_view name);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Handle handle() const { return handle_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    bool isDestroyPending() const { return destroyPending_; }

    RectTransform& rectTransform() const { return *rect_; }

    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    GameObject* GetChild(size_t index) const;
    GameObject* FindChild(std::string_view name) const;  // direct child by name
    // Moves this object under `parent` (nullptr: a root of its scene) as its last child.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsDescendantOf(const GameObject* ancestor) const;

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (T* t = child->template GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the operation `name` on every component of this object that has it; logs an error
    // when none does.
    bool SendMessage(std::string_view name, const EventArg& arg = {});

private:
    friend class Engine;
    friend class Scene;
    friend class Component;
    GameObject(std::string name, Scene* scene);

    void Attach(std::unique_ptr<Component> component);
    static GameObject* CloneTree(const GameObject& src, GameObject* parent, CloneMap& map);
    void PropagateActive(bool nowActive);
    void RemoveComponent(Component* component);

    std::string name_;
    Handle handle_;
    Scene* scene_ = nullptr;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform* rect_ = nullptr;
    bool activeSelf_ = true;
    bool destroyPending_ = false;
};

}  // namespace engine
