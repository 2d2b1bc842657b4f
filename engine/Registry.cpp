/*
 * Holds the single definition of both handle tables; HandleOf dereferences its argument, so Ref's
 * constructor tests for null before calling it.
 */
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace engine::registry {

HandleTable<GameObject> objectTable;
HandleTable<Component> componentTable;

HandleTable<GameObject>& Objects() { return objectTable; }
HandleTable<Component>& Components() { return componentTable; }
Handle HandleOf(const GameObject* o) { return o->handle(); }
Handle HandleOf(const Component* c) { return c->handle(); }

}  // namespace engine::registry
