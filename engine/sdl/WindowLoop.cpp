#include "engine/sdl/WindowLoop.h"

#include <SDL.h>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/sdl/SdlBackend.h"

namespace engine::sdl {

long RunWindowLoop(Engine& engine, SdlBackend& backend, const WindowLoopOptions& options) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    auto seconds = [&](Uint64 from, Uint64 to) {
        return static_cast<double>(to - from) / frequency;
    };
    long frames = 0;
    float dt = options.frameTimeWithoutVsync;  // the first frame has no measured time before it
    Uint64 last = SDL_GetPerformanceCounter();
    auto quit = [&] { return backend.quitRequested() || engine.quitRequested(); };
    while (!quit()) {
        engine.Step(dt);
        ++frames;
        if (quit() || (options.keepRunning && !options.keepRunning())) break;
        if (!backend.hasVsync()) {
            // Without a waiting present, sleep out the rest of the frame rather than spin.
            const double left =
                options.frameTimeWithoutVsync - seconds(last, SDL_GetPerformanceCounter());
            if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000));
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        dt = static_cast<float>(std::clamp(seconds(last, now), 0.0, double(options.maxFrameTime)));
        last = now;
    }
    return frames;
}

}  // namespace engine::sdl
