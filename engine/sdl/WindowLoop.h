#pragma once
// The frame loop of a real window: steps the engine by the time that really passed, until the
// window is closed (and the game let it close), the program is asked to quit, or `keepRunning`
// says no. This is the one place that reads SDL's clock.
#include <functional>

namespace engine {
class Engine;
}

namespace engine::sdl {

class SdlBackend;

struct WindowLoopOptions {
    float maxFrameTime = 0.1f;  // after a stall the game moves on by this much at most
    float frameTimeWithoutVsync =
        1.0f / 60;                      // frames are paced to this when presenting doesn't wait
    std::function<bool()> keepRunning;  // checked after every frame; unset runs until quit
    std::function<void()> afterFirstFrame;  // once the first frame is shown
};

// Returns the number of frames run.
long RunWindowLoop(Engine& engine, SdlBackend& backend, const WindowLoopOptions& options = {});

}  // namespace engine::sdl
