/*
 * Builds, copies, searches, reorders and tears down a tree of scene objects. An object is owned by
 * its parent's child list, or by its scene's root list when it has no parent; SiblingsOf picks
 * between the two when an object is moved or its index is looked up. SetActive and SetParent
 * compare the effective active state before and after the change and hand a difference to
 * PropagateActive, which runs component callbacks down the subtree. PropagateActive and
 * SendMessage walk copied handle lists, since a callback may change the tree.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Registry.h"
#include "engine/Scene.h"

namespace engine {

namespace {
std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject* parent, Scene* scene,
                                                     const GameObject* self);
}

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {
    handle_ = registry::Objects().Add(this);
}

// Children go first, while this object's own handle still resolves. Component handles are
// withdrawn before the members are destroyed, so a registry lookup cannot reach a component that
// is being freed.
GameObject::~GameObject() {
    children_.clear();
    for (auto& c : components_) registry::Components().Remove(c->handle_);
    registry::Objects().Remove(handle_);
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    Engine& engine = Engine::Current();
    Scene* scene = parent ? parent->scene_ : &engine.activeScene();
    std::unique_ptr<GameObject> object(new GameObject(std::move(name), scene));
    GameObject* raw = object.get();
    raw->parent_ = parent;
    // The object joins its owner's list before the RectTransform is added, so it already has its
    // place in the tree when the engine hears of the component.
    if (parent) {
        parent->children_.push_back(std::move(object));
    } else {
        scene->roots_.push_back(std::move(object));
    }
    raw->rect_ = raw->AddComponent<RectTransform>();
    return raw;
}

GameObject* GameObject::CloneTree(const GameObject& src, GameObject* parent, CloneMap& map) {
    GameObject* copy = GameObject::Create(src.name(), parent);
    copy->SetActive(src.activeSelf());
    map.Add(src.handle(), copy->handle());
    RectTransform& to = copy->rectTransform();
    const RectTransform& from = src.rectTransform();
    map.Add(from.handle(), to.handle());
    to.anchorMin = from.anchorMin;
    to.anchorMax = from.anchorMax;
    to.anchoredPosition = from.anchoredPosition;
    to.sizeDelta = from.sizeDelta;
    to.pivot = from.pivot;
    to.localScale = from.localScale;
    to.localZ = from.localZ;
    for (const auto& c : src.components()) {
        // Create has already given the copy a RectTransform, filled in above; cloning this one too
        // would leave two.
        if (c.get() == &from) continue;
        std::unique_ptr<Component> clone = c->Clone();
        Component* raw = clone.get();
        copy->Attach(std::move(clone));
        map.Add(c->handle(), raw->handle());
    }
    for (const auto& child : src.children()) CloneTree(*child, copy, map);
    return copy;
}

namespace {
void RemapTree(GameObject& object, const CloneMap& map) {
    for (const auto& c : object.components()) c->RemapRefs(map);
    for (const auto& child : object.children()) RemapTree(*child, map);
}
}  // namespace

// Two passes are needed because a reference may point forward: a component on the first child can
// refer to the second child, which has no copy yet while the first is cloned. RemapTree runs once
// the map covers the whole subtree. While the engine is building, PropagateActive leaves unawoken
// components asleep.
GameObject* GameObject::Instantiate(const GameObject& original, GameObject* parent) {
    Engine& engine = Engine::Current();
    engine.BeginBuild();
    CloneMap map;
    GameObject* copy = CloneTree(original, parent, map);
    RemapTree(*copy, map);
    engine.EndBuild();
    return copy;
}

void GameObject::Destroy(GameObject* object) {
    if (object) Engine::Current().ScheduleDestroy(*object);
}

void GameObject::Destroy(Component* component, float delay) {
    if (component) Engine::Current().ScheduleDestroy(*component, delay);
}

namespace {
// Searches depth first in sibling order: with roots A and B, a match under A wins over B itself.
// An inactive object is skipped together with its subtree.
GameObject* FindIn(const std::vector<std::unique_ptr<GameObject>>& list, std::string_view name) {
    for (const auto& o : list) {
        if (!o->activeSelf()) continue;
        if (o->name() == name) return o.get();
        if (GameObject* found = FindIn(o->children(), name)) return found;
    }
    return nullptr;
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
    return FindIn(Engine::Current().activeScene().roots(), name);
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

// Under an inactive parent the effective state is false before and after, so only the flag changes
// and no callback runs.
void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    bool now = activeInHierarchy();
    if (was != now) PropagateActive(now);
}

void GameObject::PropagateActive(bool nowActive) {
    Engine& engine = Engine::Current();
    // Handles are collected instead of pointers because a callback may add or remove components; a
    // removed one then just fails its lookup.
    std::vector<Handle> comps;
    for (const auto& c : components_) comps.push_back(c->handle_);
    for (Handle h : comps) {
        Component* c = registry::LookupComponent(h);
        if (!c || c->destroyed_) continue;
        if (nowActive) {
            if (!c->awoken_) {
                if (!engine.isBuilding()) engine.WakeComponent(*c);
            } else if (c->enabled_ && !c->enabledCalled_) {
                // Set before the callback, so a nested activation change does not call OnEnable a
                // second time.
                c->enabledCalled_ = true;
                c->OnEnable();
            }
        } else if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->OnDisable();
        }
        // The nested change has already propagated the opposite state, so going on would deliver
        // outdated callbacks.
        if (activeInHierarchy() != nowActive) return;  // a callback flipped us back
    }
    std::vector<Handle> kids;
    for (const auto& child : children_) kids.push_back(child->handle_);
    for (Handle h : kids) {
        GameObject* child = registry::LookupObject(h);
        // A callback may have destroyed or moved the child. One switched off by its own flag was
        // inactive before and stays so, along with its subtree.
        if (child && child->parent_ == this && child->activeSelf_) child->PropagateActive(nowActive);
    }
}

GameObject* GameObject::GetChild(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

bool GameObject::IsDescendantOf(const GameObject* ancestor) const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

namespace {
std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject* parent, Scene* scene,
                                                     const GameObject*) {
    return parent ? const_cast<std::vector<std::unique_ptr<GameObject>>&>(parent->children())
                  : const_cast<std::vector<std::unique_ptr<GameObject>>&>(scene->roots());
}
}  // namespace

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsDescendantOf counts the object itself, so this also refuses to parent an object to itself.
    if (parent && parent->IsDescendantOf(this)) {
        Log::Error("Cannot parent " + name_ + " under its own child " + parent->name_);
        return;
    }
    bool wasActive = activeInHierarchy();
    Vector3 world = rect_->position();
    auto& from = SiblingsOf(parent_, scene_, this);
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == this; });
    // Ownership is lifted out first, leaving a null entry, so erase does not delete the object.
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);
    parent_ = parent;
    if (parent) scene_ = parent->scene_;
    SiblingsOf(parent_, scene_, this).push_back(std::move(self));
    if (worldPositionStays) rect_->SetPosition(world);
    bool nowActive = activeInHierarchy();
    if (wasActive != nowActive) PropagateActive(nowActive);
}

int GameObject::GetSiblingIndex() const {
    auto& list = SiblingsOf(parent_, scene_, this);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    auto& list = SiblingsOf(parent_, scene_, this);
    int current = GetSiblingIndex();
    if (current < 0) return;
    // The index is the place held after the move: in A B C D, moving A to 2 leaves B C D, then
    // gives B C A D. An index of 9 is clamped to 3, the end of the shortened list.
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    std::unique_ptr<GameObject> self = std::move(list[current]);
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, std::move(self));
}

void GameObject::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(SiblingsOf(parent_, scene_, this).size()) - 1);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // Owner, handle and list entry are all in place before the engine is told, so the component
    // can already be resolved by its handle.
    c->owner_ = this;
    c->handle_ = registry::Components().Add(c);
    components_.push_back(std::move(component));
    Engine::Current().OnComponentAttached(*c);
}

void GameObject::RemoveComponent(Component* component) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](const auto& p) { return p.get() == component; });
    if (it == components_.end()) return;
    registry::Components().Remove(component->handle_);
    components_.erase(it);
}

bool GameObject::SendMessage(std::string_view name, const EventArg& arg) {
    bool received = false;
    std::vector<Handle> comps;
    for (const auto& c : components_) comps.push_back(c->handle_);
    for (Handle h : comps) {
        Component* c = registry::LookupComponent(h);
        if (c && !c->destroyed_ && c->CallOperation(name, arg)) received = true;
    }
    if (!received) Log::Error("SendMessage " + std::string(name) + " has no receiver!");
    return received;
}

}  // namespace engine
