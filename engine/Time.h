#pragma once
// Game time as the frame loop hands it out. Inside the fixed phase deltaTime is the fixed step.
#include <cstdint>

namespace engine {

class Time {
public:
    static float deltaTime();
    static float fixedDeltaTime();
    static double time();
    static uint64_t frameCount();
};

}  // namespace engine
