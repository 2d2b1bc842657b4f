#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace engine::registry {

HandleTable<GameObject>& Objects() {
    static HandleTable<GameObject> table;
    return table;
}

HandleTable<Component>& Components() {
    static HandleTable<Component> table;
    return table;
}

GameObject* LookupObject(Handle h) { return Objects().Get(h); }
Component* LookupComponent(Handle h) { return Components().Get(h); }
Handle HandleOf(const GameObject* o) { return o->handle(); }
Handle HandleOf(const Component* c) { return c->handle(); }

}  // namespace engine::registry
