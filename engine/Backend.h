#pragma once
// What the engine needs from a platform: the screen, events, drawing, sound, opening addresses.
// The headless backend is a first-class one: tests, CI, bots and benchmarks run on it.
#include <memory>
#include <optional>
#include <string>

#include "engine/Math.h"
#include "engine/ScreenOrientation.h"

namespace engine {

class Engine;
class Input;
class AudioClip;

// A sound device. Sources are numbered by the engine; the device mixes what it is told.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void Play(uint64_t source, const AudioClip& clip, float volume, bool loop,
                      float offsetSeconds) = 0;
    virtual void Stop(uint64_t source) = 0;
    virtual void SetVolume(uint64_t source, float volume) = 0;
    virtual void Pause(uint64_t source, bool paused) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual Vector2 screenSize() const = 0;
    // Moves platform events (pointer, keys, resize, quit) into the engine's input queue.
    virtual void PumpEvents(Input& input) = 0;
    virtual void Render(const Engine& engine) = 0;
    // Whether the last Render left the screen as it was while the frame's art is painted.
    virtual bool frameHeld() const { return false; }
    virtual AudioDevice& audio() = 0;
    virtual bool OpenURL(const std::string& url) = 0;
    virtual bool quitRequested() const = 0;

    // Turns the screen: a window swaps its width and height; the canvas follows from the next
    // frame, when the engine reads the new screen size.
    virtual void SetScreenOrientation(ScreenOrientation orientation) = 0;
    // How the device is held, where the platform can tell (a phone or a tablet); a desktop
    // has nothing to report.
    virtual std::optional<ScreenOrientation> deviceOrientation() const { return std::nullopt; }
    // Whether frames follow the wall clock. Where they do not (headless), work that runs beside
    // the frame loop, such as decoding a video, is waited for, so every run shows the same.
    virtual bool realTime() const { return true; }
};

// Width and height of a screen in an orientation: the longer side across in landscape.
inline Vector2 TurnedScreen(Vector2 screen, ScreenOrientation orientation) {
    const float longer = screen.x > screen.y ? screen.x : screen.y;
    const float shorter = screen.x > screen.y ? screen.y : screen.x;
    if (IsLandscape(orientation)) return {longer, shorter};
    if (orientation == ScreenOrientation::Portrait ||
        orientation == ScreenOrientation::PortraitUpsideDown)
        return {shorter, longer};
    return screen;
}

}  // namespace engine
