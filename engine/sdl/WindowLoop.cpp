#include "engine/sdl/WindowLoop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/sdl/SdlBackend.h"

namespace engine::sdl {

long RunWindowLoop(Engine& engine, SdlBackend& backend, const WindowLoopOptions& options) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    auto seconds = [&](Uint64 from, Uint64 to) {
        return static_cast<double>(to - from) / frequency;
    };
    long frames = 0;
    // Frames step by whole ticks; what a tick's rounding leaves over goes to the next frame, so
    // game time keeps up with the clock.
    const auto maxTicks =
        std::max<int64_t>(1, std::llround(double(options.maxFrameTime) * kFrameTicksPerSecond));
    double owed = 0;
    auto ticksOf = [&](double measured) {
        owed += measured;
        const int64_t ticks =
            std::clamp<int64_t>(std::llround(owed * kFrameTicksPerSecond), 1, maxTicks);
        owed = std::clamp(owed - double(ticks) / kFrameTicksPerSecond, -0.05, 0.05);
        return ticks;
    };
    // The first frame has no measured time before it.
    float dt = StepOfTicks(ticksOf(options.frameTimeWithoutVsync));
    Uint64 last = SDL_GetPerformanceCounter();
    auto quit = [&] { return backend.quitRequested() || engine.quitRequested(); };
    while (!quit()) {
        engine.Step(dt);
        if (++frames == 1 && options.afterFirstFrame) options.afterFirstFrame();
        if (quit() || (options.keepRunning && !options.keepRunning())) break;
        if (!backend.hasVsync()) {
            // Without a waiting present, sleep out the rest of the frame rather than spin.
            const double left =
                options.frameTimeWithoutVsync - seconds(last, SDL_GetPerformanceCounter());
            if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000));
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        dt = StepOfTicks(ticksOf(std::clamp(seconds(last, now), 0.0, double(options.maxFrameTime))));
        last = now;
    }
    return frames;
}

}  // namespace engine::sdl
