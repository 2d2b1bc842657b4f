#pragma once
// A window that plays back what an engine on the headless backend shows: each frame rendered
// off-screen and shown scaled to the window, above a bar with play/pause, the speeds and the
// progress. The engine never sees the window's input (what it plays comes from elsewhere, a
// record); the bar's presses and keys come back from Poll: Space pauses, 1 2 4 pick a speed,
// Escape or closing the window ends.
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/sdl/Offscreen.h"
#include "engine/sdl/SdlHandles.h"
#include "engine/sdl/TextRenderer.h"

namespace engine::sdl {

struct PlaybackState {
    bool paused = false;
    int speed = 1;
    double progress = 0;  // 0 to 1
};

struct PlaybackInput {
    bool close = false;
    bool togglePause = false;
    std::optional<int> speed;
};

class PlaybackWindow {
public:
    static constexpr int kBarHeight = 64;  // pixels

    // Nothing, and the reason, when no window can be opened. `width` x `height`: the frame's
    // room, the bar comes below it. `speeds`: the bar's choices.
    static std::unique_ptr<PlaybackWindow> Create(const std::string& title, int width, int height,
                                                  std::vector<int> speeds, std::string* error);
    ~PlaybackWindow();
    PlaybackWindow(const PlaybackWindow&) = delete;
    PlaybackWindow& operator=(const PlaybackWindow&) = delete;

    // What the viewer asked for since the last call.
    PlaybackInput Poll();
    // Shows the engine's frame above the bar; false, with the reason, when it cannot render.
    bool Show(const Engine& engine, const PlaybackState& state, std::string* error);
    // Seconds since the window opened, for the caller's clock.
    double Seconds() const;

private:
    PlaybackWindow() = default;
    // The bar's parts, in window pixels.
    SDL_Rect Bar() const;
    SDL_Rect PauseButton() const;
    SDL_Rect SpeedButton(size_t index) const;
    SDL_Rect Track() const;
    void DrawBar(const PlaybackState& state);
    void Label(const std::string& text, const SDL_Rect& box, bool bold);

    WindowPtr window_;
    RendererPtr renderer_;
    TexturePtr frame_;
    int frameWidth_ = 0, frameHeight_ = 0;
    std::unique_ptr<TextRenderer> text_;
    OffscreenRenderer offscreen_;
    std::vector<int> speeds_;
    Uint64 opened_ = 0;
    double lastShown_ = 0;
};

}  // namespace engine::sdl
