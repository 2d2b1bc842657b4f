#include "engine/sdl/WindowLoop.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/sdl/SdlBackend.h"

namespace engine::sdl {

namespace {
// The loop's state between frames: a native loop runs it to the end; the browser calls one
// frame at a time from its own frame callback, since a page must return to it between frames.
class FrameLoop {
public:
    FrameLoop(Engine& engine, SdlBackend& backend, const WindowLoopOptions& options)
        : engine_(engine), backend_(backend), options_(options),
          frequency_(static_cast<double>(SDL_GetPerformanceFrequency())),
          maxTicks_(std::max<int64_t>(
              1, std::llround(double(options.maxFrameTime) * kFrameTicksPerSecond))),
          // The first frame has no measured time before it.
          dt_(StepOfTicks(TicksOf(options.frameTimeWithoutVsync))),
          last_(SDL_GetPerformanceCounter()) {}

    bool Quit() const { return backend_.quitRequested() || engine_.quitRequested(); }
    long frames() const { return frames_; }

    // One frame; false when the loop ends after it.
    bool Frame() {
        engine_.Step(dt_);
        if (++frames_ == 1 && options_.afterFirstFrame) options_.afterFirstFrame();
        if (Quit() || (options_.keepRunning && !options_.keepRunning())) return false;
#ifndef __EMSCRIPTEN__  // the browser's frame callback paces the page's frames
        if (!backend_.hasVsync()) {
            // Without a waiting present, sleep out the rest of the frame rather than spin.
            const double left =
                options_.frameTimeWithoutVsync - Seconds(last_, SDL_GetPerformanceCounter());
            if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000));
        }
#endif
        const Uint64 now = SDL_GetPerformanceCounter();
        dt_ = StepOfTicks(
            TicksOf(std::clamp(Seconds(last_, now), 0.0, double(options_.maxFrameTime))));
        last_ = now;
        return true;
    }

private:
    double Seconds(Uint64 from, Uint64 to) const {
        return static_cast<double>(to - from) / frequency_;
    }
    // Frames step by whole ticks; what a tick's rounding leaves over goes to the next frame, so
    // game time keeps up with the clock.
    int64_t TicksOf(double measured) {
        owed_ += measured;
        const int64_t ticks =
            std::clamp<int64_t>(std::llround(owed_ * kFrameTicksPerSecond), 1, maxTicks_);
        owed_ = std::clamp(owed_ - double(ticks) / kFrameTicksPerSecond, -0.05, 0.05);
        return ticks;
    }

    Engine& engine_;
    SdlBackend& backend_;
    const WindowLoopOptions& options_;
    const double frequency_;
    const int64_t maxTicks_;
    double owed_ = 0;
    long frames_ = 0;
    float dt_;
    Uint64 last_;
};
}  // namespace

long RunWindowLoop(Engine& engine, SdlBackend& backend, const WindowLoopOptions& options) {
#ifdef __EMSCRIPTEN__
    // The browser's frame callback runs the frames; this call does not return (the caller's
    // objects stay alive under the page, which is never unloaded from inside).
    static FrameLoop* loop = nullptr;
    loop = new FrameLoop(engine, backend, options);
    emscripten_set_main_loop_arg(
        [](void*) {
            if (loop->Quit() || !loop->Frame()) emscripten_cancel_main_loop();
        },
        nullptr, 0, true);
    return loop->frames();
#else
    FrameLoop loop(engine, backend, options);
    while (!loop.Quit() && loop.Frame()) {
    }
    return loop.frames();
#endif
}

}  // namespace engine::sdl
