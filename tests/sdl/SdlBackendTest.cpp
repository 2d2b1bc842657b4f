#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/sdl/Offscreen.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/WindowLoop.h"
#include "tests/harness/Harness.h"
#include "tests/harness/Probe.h"
#include "tests/sdl/SdlTestSupport.h"

using engine::Input;
using engine::Vector2;
using engine::sdl::SdlBackend;
using engine::sdl::SdlBackendOptions;

namespace {

// Creates a backend with SDL's dummy audio driver, so no sound hardware is needed. A failed
// creation is recorded with its reason but does not end the test, so tests that call this directly
// assert that the result is not null before using it.
std::unique_ptr<SdlBackend> Offscreen(bool landscape = false) {
    SdlBackendOptions options;
    options.offscreen = true;
    options.landscape = landscape;
    options.audioDrivers = {"dummy"};
    std::string error;
    auto backend = SdlBackend::Create(options, &error);
    EXPECT_NE(backend, nullptr) << error;
    return backend;
}

// An engine on the real backend, with its own data folder.
struct Running {
    // Members are destroyed in reverse order: the engine goes first, while the backend it refers
    // to and the folder it was given still exist. Keep this order when adding members.
    harness::TempFolder folder;
    std::unique_ptr<SdlBackend> backend;
    std::unique_ptr<engine::Engine> engine;
    explicit Running(bool landscape = false) : backend(Offscreen(landscape)) {
        engine::EngineConfig config;
        config.dataFolder = folder.path();
        // Turns the reference to match the 960 x 540 window, so that one pixel is exactly two
        // canvas units on both axes.
        if (landscape) config.referenceResolution = {1920, 1080};
        engine = std::make_unique<engine::Engine>(*backend, config);
    }
};

// SDL_PushEvent copies the event into the queue and returns 1 only when it was added; 0 means an
// event filter dropped it. The assert leaves just this helper, so the calling test runs on after a
// failure.
void Push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// SDL_Event is a union whose motion and button members lay out their coordinates differently, so
// the member that matches the type has to be filled. Coordinates are window pixels from the top
// left, as SDL reports them.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// Touch coordinates are fractions of the window, not pixels: (0.5, 0.25) on the 540 x 960 window
// is pixel (270, 240), which Input reports as (270, 720) once y is flipped.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The modifier state stays zero, which is KMOD_NONE; a test that needs Alt sets keysym.mod on the
// returned event.
SDL_Event Key(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

// Empties the queue in the order the events would reach the engine, so both order and count can be
// compared.
std::vector<Input::Event> Drain(Input& input) {
    std::vector<Input::Event> out;
    while (input.HasEvents()) out.push_back(input.PopEvent());
    return out;
}

TEST(SdlBackend, WindowIsPortraitByDefaultAndLandscapeOnRequest) {
    for (bool landscape : {false, true}) {
        auto backend = Offscreen(landscape);
        ASSERT_NE(backend, nullptr);
        EXPECT_EQ(backend->screenSize(), landscape ? Vector2(960, 540) : Vector2(540, 960));
    }
}

// Mouse events become pointer events with y flipped to a bottom-left origin; moves between
// other events fold into one; only the left button presses; Escape and Android back are the
// back key (key repeats are not); the keys of the table (Space, 1-3 on either row, Q, W, E)
// come as key events and other keys not at all.
TEST(SdlBackend, MouseAndKeysBecomePointerAndBackEvents) {
    auto backend = Offscreen();
    ASSERT_NE(backend, nullptr);
    Input input;
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
    // Only the later of these two moves survives, as (120, 730); the ignored right press that
    // follows adds nothing of its own.
    Push(Mouse(SDL_MOUSEMOTION, 110, 210));
    Push(Mouse(SDL_MOUSEMOTION, 120, 230));
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT));
    Push(Mouse(SDL_MOUSEBUTTONUP, 130, 960));
    Push(Key(SDLK_ESCAPE));
    Push(Key(SDLK_ESCAPE, true));
    Push(Key(SDLK_AC_BACK));
    Push(Key(SDLK_SPACE));
    Push(Key(SDLK_SPACE, true));
    Push(Key(SDLK_x));
    Push(Key(SDLK_KP_3));
    Push(Key(SDLK_w));
    Push(Mouse(SDL_MOUSEMOTION, 0, 0));
    backend->PumpEvents(input);
    using K = Input::EventKind;
    // The window is 960 high, so y becomes 960 - y: 200 gives 760, 230 gives 730, 960 gives 0 and
    // 0 gives 960. Fourteen pushed events leave nine, because one move is folded and the right
    // press, the two repeats and the X key are dropped.
    const std::vector<std::pair<K, Vector2>> expected{{K::Down, {100, 760}}, {K::Move, {120, 730}},
                                                      {K::Up, {130, 0}},     {K::Back, {}},
                                                      {K::Back, {}},         {K::KeyDown, {}},
                                                      {K::KeyDown, {}},      {K::KeyDown, {}},
                                                      {K::Move, {0, 960}}};
    std::vector<Input::Event> got = Drain(input);
    // Must stop the test on a mismatch: the loop indexes both lists together, and the key checks
    // below read entries 5 to 7.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, expected[i].first) << i;
        EXPECT_EQ(got[i].position, expected[i].second) << i;
    }
    EXPECT_EQ(got[5].key, engine::Key::Space);
    EXPECT_EQ(got[6].key, engine::Key::Digit3);
    EXPECT_EQ(got[7].key, engine::Key::W);
    EXPECT_FALSE(backend->quitRequested());
}

// The wheel's notches in the wheel's own sense (natural scrolling reports them flipped), after
// the move that came before them; a sideways turn and the touch mouse's copy are not ours.
TEST(SdlBackend, TheWheelAndTheScrollingKeysReachTheEngine) {
    auto backend = Offscreen();
    ASSERT_NE(backend, nullptr);
    Input input;
    auto wheel = [](int y, Uint32 direction, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.direction = direction;
        e.wheel.which = which;
        return e;
    };
    Push(Mouse(SDL_MOUSEMOTION, 100, 200));
    Push(wheel(-2, SDL_MOUSEWHEEL_NORMAL));
    Push(wheel(3, SDL_MOUSEWHEEL_FLIPPED));
    Push(wheel(0, SDL_MOUSEWHEEL_NORMAL));
    Push(wheel(1, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID));
    for (SDL_Keycode k : {SDLK_UP, SDLK_DOWN, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_HOME, SDLK_END})
        Push(Key(k));
    backend->PumpEvents(input);
    std::vector<Input::Event> got = Drain(input);
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[0].kind, Input::EventKind::Move);
    EXPECT_EQ(got[1].kind, Input::EventKind::Wheel);
    EXPECT_EQ(got[1].wheelSteps, -2);
    EXPECT_EQ(got[2].wheelSteps, -3);
    const engine::Key keys[] = {engine::Key::Up,       engine::Key::Down, engine::Key::PageUp,
                                engine::Key::PageDown, engine::Key::Home, engine::Key::End};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(got[3 + i].key, keys[i]) << i;
}

// The first finger drives the pointer; the touch count is the number of fingers down, also
// when the first finger lifts while another stays.
TEST(SdlBackend, FingersDriveThePointerAndTheTouchCount) {
    Running r;
    // A sixty-fourth of a second is exact in binary floating point, so repeated steps add no
    // rounding error.
    auto step = [&] { r.engine->Step(1.0f / 64); };
    Push(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f));
    step();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_EQ(Input::pointerPosition(), Vector2(270, 720));
    EXPECT_EQ(Input::touchCount(), 1);

    // The second finger raises the count to 2, but neither its press nor its move touches the
    // pointer. GetPointerDown is false again because a press is reported only for the frame it
    // arrived in.
    Push(Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f));
    Push(Finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f));  // not the pointer's finger
    step();
    EXPECT_FALSE(Input::GetPointerDown());
    EXPECT_EQ(Input::pointerPosition(), Vector2(270, 720));
    EXPECT_EQ(Input::touchCount(), 2);

    // Move and lift arrive in one frame, and the lift must still report the new place: 0.25 * 540
    // = 135 and 960 - 0.5 * 960 = 480. Finger 2 is still down, so the count falls to 1, not 0.
    Push(Finger(SDL_FINGERMOTION, 1, 0.25f, 0.5f));
    Push(Finger(SDL_FINGERUP, 1, 0.25f, 0.5f));
    step();
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_EQ(Input::pointerPosition(), Vector2(135, 480));
    EXPECT_EQ(Input::touchCount(), 1);

    // With finger 2 gone no finger is left, so finger 3 counts as a first finger and takes over
    // the pointer. Press and release are both visible in the single frame, while the count already
    // reads 0.
    Push(Finger(SDL_FINGERUP, 2, 0.8f, 0.8f));
    Push(Finger(SDL_FINGERDOWN, 3, 0.1f, 0.1f));  // a quick tap within one frame
    Push(Finger(SDL_FINGERUP, 3, 0.1f, 0.1f));
    step();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST(SdlBackend, ResizeAndQuitReachTheEngine) {
    Running r;
    SDL_SetWindowSize(r.backend->window(), 960, 1000);
    r.engine->Step(1.0f / 64);
    EXPECT_EQ(r.backend->screenSize(), Vector2(960, 1000));
    // Pushed after the resize, so y is flipped with the new height: 1000 - 40 = 960. The old
    // height of 960 would give 920.
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 40));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    r.engine->Step(1.0f / 64);
    EXPECT_EQ(r.engine->canvas().screenSize(), Vector2(960, 1000));
    // Within the canvas grid's sixteenth of a unit (about 1/30 pixel at this size).
    EXPECT_NEAR(Input::pointerPosition().x, 100, 0.04);
    EXPECT_NEAR(Input::pointerPosition().y, 960, 0.04);
    EXPECT_TRUE(r.backend->quitRequested());
}

// A window is never smaller than the table can be read at, in either orientation.
TEST(SdlBackend, TheWindowKeepsAMinimumSizeInEitherOrientation) {
    for (bool landscape : {false, true}) {
        Running r(landscape);
        // SDL raises a requested size to the window's minimum, so the size read back is the
        // minimum itself, with the long side following the orientation.
        SDL_SetWindowSize(r.backend->window(), 200, 200);
        int w = 0, h = 0;
        SDL_GetWindowSize(r.backend->window(), &w, &h);
        EXPECT_EQ(w, landscape ? engine::sdl::kMinimumLong : engine::sdl::kMinimumShort);
        EXPECT_EQ(h, landscape ? engine::sdl::kMinimumShort : engine::sdl::kMinimumLong);
    }
}

TEST(SdlBackend, F11OrAltEnterTogglesFullScreenAndPlainEnterDoesNot) {
    Running r;
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        bool repeat;
        bool toggles;
    };
    const Case cases[] = {{SDLK_F11, KMOD_NONE, false, true},   {SDLK_RETURN, KMOD_LALT, false, true},
                          {SDLK_KP_ENTER, KMOD_RALT, false, true}, {SDLK_RETURN, KMOD_NONE, false, false},
                          {SDLK_F11, KMOD_NONE, true, false},   {SDLK_F10, KMOD_NONE, false, false}};
    // Tracks the expected state across the cases, so their order matters: the first three go full,
    // windowed, full, and the last three must then leave the window full.
    bool full = r.backend->fullScreen();
    ASSERT_FALSE(full);
    for (const Case& c : cases) {
        SDL_Event e = Key(c.key, c.repeat);
        e.key.keysym.mod = c.mod;
        Push(e);
        r.engine->Step(1.0f / 64);
        if (c.toggles) full = !full;
        EXPECT_EQ(r.backend->fullScreen(), full) << c.key << " " << c.mod;
        EXPECT_FALSE(Input::GetBackKeyDown());
    }
}

// SDL sends focus, minimise and close changes under the one type SDL_WINDOWEVENT and tells them
// apart by this inner code.
SDL_Event WindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

// Focus loss and minimising reach the game; the close button closes the window after that frame
// unless the game keeps it open.
TEST(SdlBackend, FocusLossReachesTheGameAndItMayKeepTheWindowOpenOnClose) {
    Running r;
    for (Uint8 event : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
        Push(WindowEvent(event));
        r.engine->Step(1.0f / 64);
        EXPECT_TRUE(Input::GetFocusLost()) << int(event);
        // A second step with no new event shows that the focus loss is reported for one frame
        // only.
        r.engine->Step(1.0f / 64);
        EXPECT_FALSE(Input::GetFocusLost());
    }

    // Answers a close request from its own Update, which is where a game has to do it: the
    // window's fate is settled by the time Step returns. The counter shows that each request
    // arrives exactly once.
    struct Keeper : engine::ComponentOf<Keeper> {
        bool keep = true;
        int asked = 0;
        void Update() override {
            if (!Input::GetCloseRequested()) return;
            ++asked;
            if (keep) Input::CancelClose();
        }
    };
    auto* keeper = engine::GameObject::Create("keeper")->AddComponent<Keeper>();
    Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    r.engine->Step(1.0f / 64);
    EXPECT_EQ(keeper->asked, 1);
    EXPECT_FALSE(r.engine->quitRequested());
    EXPECT_FALSE(r.backend->quitRequested());
    // Cancelling covers only the request it answered, so the next close event asks again, and this
    // time nothing holds the window open.
    keeper->keep = false;
    Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    r.engine->Step(1.0f / 64);
    EXPECT_EQ(keeper->asked, 2);
    EXPECT_TRUE(r.engine->quitRequested());
}

// The window's frame is the same picture the off-screen renderer makes of the same scene.
TEST(SdlBackend, WindowFrameMatchesTheOffscreenFrame) {
    Running r;
    sdltest::BuildDemoScene();
    r.engine->Step(1.0f / 64);
    // This surface belongs to the window and must not be freed here. It is fetched after the step
    // so that it holds the finished frame.
    SDL_Surface* shown = SDL_GetWindowSurface(r.backend->window());
    ASSERT_NE(shown, nullptr) << SDL_GetError();
    engine::sdl::OffscreenRenderer offscreen;
    std::string error;
    const SDL_Surface* expected = offscreen.Render(*r.engine, &error);
    ASSERT_NE(expected, nullptr) << error;
    // The loop reads both surfaces at the same coordinates, so the sizes have to agree first.
    ASSERT_EQ(shown->w, expected->w);
    ASSERT_EQ(shown->h, expected->h);
    int differing = 0;
    for (int y = 0; y < shown->h; ++y)
        for (int x = 0; x < shown->w; ++x) {
            sdltest::Rgba a = sdltest::PixelAt(shown, x, y), b = sdltest::PixelAt(expected, x, y);
            // Alpha is left out, since a window surface need not carry any.
            if (a.r != b.r || a.g != b.g || a.b != b.b) ++differing;
        }
    EXPECT_EQ(differing, 0);
    // Guards against two pictures that agree only because both are empty: the demo scene's red box
    // must cover this pixel.
    EXPECT_EQ(sdltest::PixelAt(shown, 100, 835), (sdltest::Rgba{255, 0, 0, 255}));
}

// Real time drives the frames, a stall counts as a tenth of a second at most, and the loop
// ends with the window.
TEST(SdlBackend, WindowLoopStepsByRealTimeClampedUntilQuit) {
    Running r;
    std::vector<float> deltas;
    auto* probe = engine::GameObject::Create("clock")->AddComponent<harness::Probe>();
    probe->onUpdate = [&](harness::Probe&) {
        deltas.push_back(engine::Time::deltaTime());
        // The delay falls inside the third frame, so it is measured by the fourth delta,
        // deltas[3]: at least 0.25 s of real time, reported as 0.1.
        if (deltas.size() == 3) SDL_Delay(250);
        if (deltas.size() == 5) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    };
    // The quit is pushed during the fifth update, after that frame's events were taken. The sixth
    // frame picks it up and still runs to its end, hence six.
    EXPECT_EQ(engine::sdl::RunWindowLoop(*r.engine, *r.backend), 6);  // quit seen a frame later
    ASSERT_EQ(deltas.size(), 6u);
    for (float dt : deltas) EXPECT_LE(dt, 0.1f);
    EXPECT_EQ(deltas[3], 0.1f);    // after the stall
    EXPECT_GE(deltas[4], 0.012f);  // paced near 1/60 s: the software renderer has no vsync
}

TEST(SdlBackend, WindowLoopEndsWhenToldTo) {
    Running r;
    int checks = 0;
    engine::sdl::WindowLoopOptions options;
    // Answers true, true, false. Three frames run, not two, because the loop asks after a frame
    // and not before it.
    options.keepRunning = [&] { return ++checks < 3; };
    EXPECT_EQ(engine::sdl::RunWindowLoop(*r.engine, *r.backend, options), 3);
    EXPECT_EQ(r.engine->frameCount(), 3u);
}

TEST(SdlBackend, VideoDriverIsAlwaysChosenExplicitly) {
    using engine::sdl::ChooseVideoDriver;
    // The three environment values may be null, meaning the variable is not set. A null
    // expectation means that no driver is named, and EXPECT_STREQ accepts two nulls as equal.
    struct Case {
        bool offscreen;
        const char *env, *x11, *wayland, *expected;
    };
    // The cases fix the precedence: offscreen beats everything, then a driver already set in the
    // environment is left to stand, then X11 comes before Wayland, and dummy is the last resort.
    // An empty string counts as not set.
    for (const Case& c : {Case{true, "x11", ":0", "wayland-0", "dummy"},
                          Case{false, "offscreen", ":0", nullptr, nullptr},
                          Case{false, nullptr, ":0", "wayland-0", "x11"},
                          Case{false, "", nullptr, "wayland-0", "wayland"},
                          Case{false, nullptr, "", nullptr, "dummy"}}) {
        const char* got = ChooseVideoDriver(c.offscreen, c.env, c.x11, c.wayland);
        EXPECT_STREQ(got, c.expected) << c.offscreen << " " << (c.env ? c.env : "-");
    }
}

// Addresses can come from downloaded data; only web and mail addresses go to the desktop.
TEST(SdlBackend, OpenUrlRefusesWhatIsNotAWebOrMailAddress) {
    auto backend = Offscreen();
    ASSERT_NE(backend, nullptr);
    engine::Log::StartCapture();
    // Only addresses that must be refused are tried, so the test never starts a browser. Besides
    // foreign schemes they cover an empty string, text a launcher could take for an option, a web
    // address without a host, and a space or line break inside an otherwise good one.
    for (const char* url :
         {"", "file:///etc/passwd", "javascript:alert(1)", "--help", "https://example.com/a b",
          "http:", "https:/x", "steam://run/1", "https://example.com/\n--x"})
        EXPECT_FALSE(backend->OpenURL(url)) << url;
    EXPECT_TRUE(engine::Log::Contains(
        "Address not opened: 'file:///etc/passwd' is not a web or mail address"));
    engine::Log::StopCapture();
    engine::Log::ClearCaptured();
}

}  // namespace
