#pragma once
// The clear of a lane, played by the lane's card container: a 21 lifts its cards in a burst of
// light and sparks; a bust shakes them, then lets them drop away under a red flash. Both report
// the lane through their events at the same moments, then reset the container.
#include <memory>

#include "engine/GameObject.h"
#include "engine/widgets/Animator.h"

namespace scenes {

// The glow and the sparks the clips drive, as hidden children of the lane's container.
void AddClearEffects(engine::GameObject* container);
// "Success" (a 21) or "Fail" (a bust) for the lane `laneId`, played from wherever its container
// rests.
std::shared_ptr<engine::AnimationClip> LaneClearClip(const char* name, int laneId, bool bust);

}  // namespace scenes
