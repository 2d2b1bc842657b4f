#include "engine/sdl/SdlBackend.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <tuple>

#include "engine/Log.h"

namespace engine::sdl {

namespace {

bool Set(const char* value) {
    return value && *value;
}

// Web and mail addresses only: an address may come from downloaded data, and the desktop's
// opener would as happily run a file or a custom handler.
bool IsOpenableAddress(const std::string& url) {
    if (url.empty() || url.size() > 2048) return false;
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; }))
        return false;
    const size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string rest = url.substr(colon + 1);
    if (scheme == "mailto") return rest.size() > 0;
    return (scheme == "http" || scheme == "https") && rest.size() > 2 && rest.rfind("//", 0) == 0;
}

}  // namespace

bool IsSoftwareGl(const std::string& glRenderer) {
    std::string name = glRenderer;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* cpu : {"llvmpipe", "softpipe", "software rasterizer", "swiftshader", "swr"})
        if (name.find(cpu) != std::string::npos) return true;
    return false;
}

const char* ChooseVideoDriver(bool offscreen, const char* videoDriverEnv, const char* x11Display,
                              const char* waylandDisplay) {
    if (offscreen) return "dummy";
#ifdef __EMSCRIPTEN__
    return "emscripten";  // the page's canvas
#endif
    if (Set(videoDriverEnv)) return nullptr;
    if (Set(x11Display)) return "x11";
    if (Set(waylandDisplay)) return "wayland";
    return "dummy";
}

namespace {

// Starts SDL's video with an explicitly chosen driver; the choice is not left behind for others.
bool StartVideo(bool offscreen) {
    const char* driver = ChooseVideoDriver(offscreen, std::getenv("SDL_VIDEODRIVER"),
                                           std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (!offscreen && driver && std::string(driver) == "dummy")
        Log::Warning("There is no display: the game draws off-screen");
    if (driver) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    // Mouse presses must not come back as touches too (the default on Android).
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The close button asks the game first (a match may be running); only a quit from outside,
    // such as a signal, ends the program at once.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (driver) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return started;
}

// The OpenGL renderer string of the current context, if the renderer is an OpenGL one.
std::string GlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name).rfind("opengl", 0))
        return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get ? get(0x1F01) : nullptr;  // GL_RENDERER
    return name ? reinterpret_cast<const char*>(name) : "";
}

// A GPU renderer with vsync where there is one; nullptr where the window is drawn in software.
RendererPtr CreateRenderer(SDL_Window* window, const std::string& choice) {
    RendererPtr renderer;
    if (choice != "software" && std::string(SDL_GetCurrentVideoDriver()) != "dummy")
        renderer.reset(
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (renderer && choice == "auto") {
        const std::string gl = GlRendererName(renderer.get());
        if (IsSoftwareGl(gl)) {
            Log::Info("OpenGL draws in software here (" + gl + "): the software renderer is faster");
            renderer.reset();
        }
    }
    return renderer;
}

// Whether our blitter can draw straight into the window's surface.
bool DrawableDirectly(const SDL_Surface* s) {
    return s->format->format == SDL_PIXELFORMAT_ARGB8888 ||
           s->format->format == SDL_PIXELFORMAT_RGB888;
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlBackendOptions& options,
                                               std::string* error) {
    auto fail = [&](const std::string& what) -> std::unique_ptr<SdlBackend> {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    std::unique_ptr<SdlBackend> b(new SdlBackend);
    b->background_ = options.background;
    if (!StartVideo(options.offscreen)) return fail("The video system did not start");
    b->videoStarted_ = true;

    int w = options.landscape ? kPortraitHeight : kPortraitWidth;
    int h = options.landscape ? kPortraitWidth : kPortraitHeight;
    if (options.size) std::tie(w, h) = *options.size;
    Uint32 flags = SDL_WINDOW_RESIZABLE;
#ifdef __EMSCRIPTEN__
    // SDL sizes a resizable window to the page's canvas, in the device's own pixels.
    flags |= SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    b->window_.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, w, h, flags));
    if (!b->window_) return fail("The window could not be opened");
    if (options.iconSize > 0 &&
        options.iconPixels.size() == static_cast<size_t>(options.iconSize) * options.iconSize) {
        // SDL copies the pixels: the surface only lends them.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(options.iconPixels.data()), options.iconSize, options.iconSize,
            32, options.iconSize * 4, SDL_PIXELFORMAT_RGBA8888);
        if (icon) {
            SDL_SetWindowIcon(b->window_.get(), icon);
            SDL_FreeSurface(icon);
        }
    }
#ifndef __EMSCRIPTEN__
    // Below this the card indices break up: a 4 reads like a 1. (A page is as large as the
    // phone it is on, which may be narrower: its pixels are finer.)
    SDL_SetWindowMinimumSize(b->window_.get(), options.landscape ? kMinimumLong : kMinimumShort,
                             options.landscape ? kMinimumShort : kMinimumLong);
#endif
    b->renderer_ = CreateRenderer(b->window_.get(), options.renderer);
    if (b->renderer_) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(b->renderer_.get(), &info) == 0)
            b->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    } else {
        // Drawn in software into the window's surface, which goes to the display as it is:
        // SDL would otherwise stream it through a GPU renderer of its own.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Surface* shown = SDL_GetWindowSurface(b->window_.get());
        if (!shown) return fail("The window's surface could not be made");
        // Cleared and shown now, so that the first frame does not pay for the memory's first
        // touch and the display's first picture of the window.
        SDL_FillRect(shown, nullptr, 0);
        SDL_UpdateWindowSurface(b->window_.get());
    }
    SceneRendererOptions sceneOptions;
    sceneOptions.waitForPainter = true;
    b->scene_ = std::make_unique<SceneRenderer>(b->renderer_.get(), DefaultFontFolders(),
                                                sceneOptions);
    b->audio_ = std::make_unique<SdlAudioDevice>(options.audioDrivers);
    b->UpdateScreenSize();
    return b;
}

SdlBackend::~SdlBackend() {
    // Textures before their renderer, the renderer before its window.
    scene_.reset();
    renderer_.reset();
    window_.reset();
    audio_.reset();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlBackend::UpdateScreenSize() {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    if (renderer_)
        SDL_GetRendererOutputSize(renderer_.get(), &pw, &ph);
    else
        SDL_GetWindowSizeInPixels(window_.get(), &pw, &ph);
    presentAll_ = true;
    SDL_GetWindowSize(window_.get(), &ww, &wh);
    screen_ = {static_cast<float>(pw), static_cast<float>(ph)};
    input_.SetSizes({static_cast<float>(ww), static_cast<float>(wh)}, screen_);
}

void SdlBackend::SetScreenOrientation(ScreenOrientation orientation) {
    SDL_Window* window = window_.get();
    if (!window) return;
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) {
        Log::Info("The screen keeps its shape while the window fills it");
        return;
    }
    int ww = 0, wh = 0, mw = 0, mh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetWindowMinimumSize(window, &mw, &mh);
    const Vector2 turned = TurnedScreen({static_cast<float>(ww), static_cast<float>(wh)}, orientation);
    if (static_cast<int>(turned.x) == ww && static_cast<int>(turned.y) == wh) return;
    const Vector2 minimum = TurnedScreen({static_cast<float>(mw), static_cast<float>(mh)}, orientation);
    // The minimum first goes to nothing, so that neither shape is refused on the way.
    SDL_SetWindowMinimumSize(window, 1, 1);
    SDL_SetWindowSize(window, static_cast<int>(turned.x), static_cast<int>(turned.y));
    if (mw > 0 && mh > 0)
        SDL_SetWindowMinimumSize(window, static_cast<int>(minimum.x), static_cast<int>(minimum.y));
    UpdateScreenSize();
}

void SdlBackend::PumpEvents(Input& input) {
    audio_->StartReady();
    // Text input (and a phone's on-screen keyboard) only while a field asks for it: SDL starts
    // with it on.
    if (input.textInput() != (SDL_IsTextInputActive() == SDL_TRUE)) {
        if (input.textInput()) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }
    input_.Begin();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (IsFullScreenToggle(e)) {
            ToggleFullScreen();
            continue;
        }
        if (input_.Translate(e, input)) continue;
        if (e.type == SDL_QUIT) {
            quit_ = true;
        } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            KeepMinimumSize();
            UpdateScreenSize();
        } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            presentAll_ = true;
        }
    }
    input_.End(input);
}

bool IsFullScreenToggle(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
    const SDL_Keycode key = e.key.keysym.sym;
    const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
    return key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER));
}

void SdlBackend::ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        Log::Warning(std::string("Full screen could not be toggled: ") + SDL_GetError());
        return;
    }
    UpdateScreenSize();
}

void SdlBackend::KeepMinimumSize() {
    // A window manager keeps to the minimum by itself; without one (or with one that ignores
    // it) a window made smaller is grown back.
    if (fullScreen()) return;
    int w = 0, h = 0, minW = 0, minH = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    SDL_GetWindowMinimumSize(window_.get(), &minW, &minH);
    if (w < minW || h < minH) SDL_SetWindowSize(window_.get(), std::max(w, minW), std::max(h, minH));
}

bool SdlBackend::fullScreen() const {
    return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlBackend::Render(const Engine& engine) {
    bool drawn = false;
    if (renderer_) {
        drawn = scene_->Draw(engine, background_);
        if (drawn) SDL_RenderPresent(renderer_.get());
    } else {
        drawn = PresentSurface(engine);
    }
    held_ = !drawn;
    if (!drawn || shown_) return;
    // What start-up is measured by (the time from launch to the first frame on screen).
    Log::Info("Window: first frame shown");
    shown_ = true;
}

bool SdlBackend::PresentSurface(const Engine& engine) {
    SDL_Surface* shown = SDL_GetWindowSurface(window_.get());  // a new one after a resize
    if (!shown) return false;
    SDL_Surface* target = shown;
    if (!DrawableDirectly(shown)) {
        if (!frame_ || frame_->w != shown->w || frame_->h != shown->h)
            frame_.reset(SDL_CreateRGBSurfaceWithFormat(0, shown->w, shown->h, 32,
                                                        kRenderPixelFormat));
        if (!frame_) return false;
        target = frame_.get();
    }
    if (!scene_->Draw(engine, background_, target)) return false;
    std::vector<SDL_Rect> areas = scene_->changed();
    if (presentAll_) areas.assign(1, SDL_Rect{0, 0, shown->w, shown->h});
    if (areas.empty()) return true;  // the window shows this frame already
    if (target != shown) {
        SDL_SetSurfaceBlendMode(target, SDL_BLENDMODE_NONE);
        for (SDL_Rect r : areas) SDL_BlitSurface(target, &r, shown, &r);
    }
    if (SDL_UpdateWindowSurfaceRects(window_.get(), areas.data(), static_cast<int>(areas.size())) == 0)
        presentAll_ = false;
    return true;
}

bool SdlBackend::OpenURL(const std::string& url) {
    if (!IsOpenableAddress(url)) {
        Log::Warning("Address not opened: '" + url + "' is not a web or mail address");
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("Address '" + url + "' could not be opened: " + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine::sdl
