#pragma once
// The table music: four bars of a soft lounge progression that loop without a seam.
#include <memory>

#include "engine/Assets.h"

namespace sound {

std::shared_ptr<const engine::AudioClip> TableMusic();

}  // namespace sound
