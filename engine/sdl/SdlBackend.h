#pragma once
// The real backend: an SDL window with a GPU renderer, or drawn in software into the window's
// own surface, presenting only the areas that changed (with no display, an invisible window on
// the dummy video driver, drawn in software), with a minimum size and a full-screen toggle,
// events turned into engine input, the mixer as the sound device, and the desktop's handler
// for addresses.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/sdl/InputTranslator.h"
#include "engine/sdl/SceneRenderer.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "engine/sdl/SdlHandles.h"

namespace engine::sdl {

struct SdlBackendOptions {
    bool landscape = false;  // 960 x 540 instead of 540 x 960
    bool offscreen = false;  // no window on screen: the dummy video driver
    std::string title = "Cardivo";
    Color background = Color::Black();
    // "software", "gpu", or "auto": a GPU renderer unless its OpenGL is itself drawn in
    // software, which is slower than SDL's own software renderer.
    std::string renderer = "auto";
    std::optional<std::pair<int, int>> size;  // the window in pixels; else 540 x 960
    // Audio drivers tried in turn; "" is SDL's own choice. Empty: no sound at all.
    std::vector<std::string> audioDrivers = {"", "dummy"};
    // The window's icon: `iconSize` squared pixels packed 0xRRGGBBAA, rows from the top; none
    // when empty.
    int iconSize = 0;
    std::vector<uint32_t> iconPixels;
};

constexpr int kPortraitWidth = 540, kPortraitHeight = 960;
// The smallest window in which the table stays legible (its short and long sides).
constexpr int kMinimumShort = 450, kMinimumLong = 800;

// F11, or Alt with Enter.
bool IsFullScreenToggle(const SDL_Event& event);

// The video driver to ask for: "dummy" off-screen; else an explicit SDL_VIDEODRIVER is left
// alone (nullptr); else "x11" with an X display, "wayland" with only a Wayland one, "dummy"
// with none. Left to itself SDL would try Wayland first and print noise.
// Whether an OpenGL renderer string names a rasteriser that runs on the CPU.
bool IsSoftwareGl(const std::string& glRenderer);

const char* ChooseVideoDriver(bool offscreen, const char* videoDriverEnv, const char* x11Display,
                              const char* waylandDisplay);

class SdlBackend : public Backend {
public:
    // Nullptr with the reason when the video system, the window or the renderer fails.
    static std::unique_ptr<SdlBackend> Create(const SdlBackendOptions& options, std::string* error);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    Vector2 screenSize() const override { return screen_; }
    void PumpEvents(Input& input) override;
    void Render(const Engine& engine) override;
    bool frameHeld() const override { return held_; }
    AudioDevice& audio() override { return *audio_; }
    // Opens web and mail addresses only; anything else is refused and logged.
    bool OpenURL(const std::string& url) override;
    bool quitRequested() const override { return quit_; }
    // Swaps the window's width and height (and its minimum size with them); a full-screen
    // window keeps the display's shape.
    void SetScreenOrientation(ScreenOrientation orientation) override;

    SDL_Window* window() const { return window_.get(); }
    SDL_Renderer* renderer() const { return renderer_.get(); }  // nullptr: drawn in software
    SdlAudioDevice& sdlAudio() { return *audio_; }
    bool hasVsync() const { return vsync_; }
    // Whether a frame has reached the window yet.
    bool frameShown() const { return shown_; }
    void ToggleFullScreen();
    bool fullScreen() const;

private:
    SdlBackend() = default;
    void UpdateScreenSize();
    void KeepMinimumSize();
    bool PresentSurface(const Engine& engine);  // false: left undrawn for the painter

    bool videoStarted_ = false;
    WindowPtr window_;
    RendererPtr renderer_;
    std::unique_ptr<SceneRenderer> scene_;
    SurfacePtr frame_;  // drawn here first when the window's surface is not 32-bit RGB
    bool presentAll_ = true;  // the window was uncovered or resized: present every pixel
    std::unique_ptr<SdlAudioDevice> audio_;
    InputTranslator input_;
    Color background_;
    Vector2 screen_;
    bool vsync_ = false;
    bool quit_ = false;
    bool shown_ = false;  // a frame has been presented
    bool held_ = false;   // the last frame was left undrawn for the painter
};

}  // namespace engine::sdl
