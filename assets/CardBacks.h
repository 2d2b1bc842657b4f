#pragma once
// Card backs: a white-bordered card with a printed panel, one pattern and colour per back.
#include <memory>
#include <vector>

#include "engine/Assets.h"

namespace art {

std::vector<std::shared_ptr<const engine::Sprite>> MakeCardBacks();

}  // namespace art
