#pragma once
// Clips its object's subtree to its rectangle: nothing outside is drawn or takes a press.
#include "engine/Component.h"

namespace engine {

class RectMask : public ComponentOf<RectMask> {};

}  // namespace engine
