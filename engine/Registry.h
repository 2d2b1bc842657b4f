#pragma once
// The process-wide tables behind every handle.
#include "engine/Handle.h"

namespace engine {
class GameObject;
class Component;
namespace registry {
HandleTable<GameObject>& Objects();
HandleTable<Component>& Components();
}  // namespace registry
}  // namespace engine
