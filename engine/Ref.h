#pragma once
// Weak handles to scene objects and components. A Ref reads as absent once its target has been
// destroyed, also when the target went down with its scene; it never dangles.
#include <stdexcept>
#include <type_traits>

#include "engine/Handle.h"

namespace engine {

class GameObject;
class Component;
class CloneMap;

namespace registry {
// The process-wide tables behind every handle.
extern HandleTable<GameObject> objectTable;
extern HandleTable<Component> componentTable;
inline GameObject* LookupObject(Handle h) { return objectTable.Get(h); }
inline Component* LookupComponent(Handle h) { return componentTable.Get(h); }
Handle HandleOf(const GameObject* o);
Handle HandleOf(const Component* c);
}  // namespace registry

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? registry::HandleOf(target) : Handle{}) {}
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const {
        if constexpr (std::is_same_v<T, GameObject>) {
            return registry::LookupObject(handle_);
        } else {
            return static_cast<T*>(registry::LookupComponent(handle_));
        }
    }
    T* operator->() const {
        T* p = get();
        if (!p) throw std::logic_error("use of a reference to a destroyed object");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    Handle handle() const { return handle_; }
    void Reset() { handle_ = {}; }

private:
    Handle handle_;
};

}  // namespace engine
