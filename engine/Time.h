#pragma once
// Game time as the frame loop hands it out. Inside the fixed phase deltaTime is the fixed step.
#include <cstdint>

namespace engine {

// The window measures its frames in ticks of 1/1920 s (60 Hz is 32 ticks, 30 Hz 64), so a
// recorded match stores small whole numbers and its replay meets the very same float steps.
inline constexpr int kFrameTicksPerSecond = 1920;
inline float StepOfTicks(int64_t ticks) {
    return static_cast<float>(static_cast<double>(ticks) / kFrameTicksPerSecond);
}

class Time {
public:
    static float deltaTime();
    static float fixedDeltaTime();
    static double time();
    static uint64_t frameCount();
};

}  // namespace engine
