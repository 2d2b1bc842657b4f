// Frames of a busy table at 1080 x 1920: fifteen cards on the lanes, the stock and a card on the
// waste, the HUD, and two effects in flight (a 21's popup and flying amount on one lane, a bust's
// clear animation on another); every frame timed is checked to be that busy. The update and the software render are measured
// apart. The render is also given as a multiple of one opaque full-screen copy timed in the same
// run, one copy after each frame (`vsCopy`), which reads the same on a fast machine and a slow
// one; with present:1 the frame is also shown in a window (Xvfb or SDL's dummy driver, as
// DISPLAY says), as the game's software window shows it.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "app/HeadlessSession.h"
#include "app/PlayScript.h"
#include "bench/BenchFolder.h"
#include "engine/Log.h"
#include "engine/sdl/Offscreen.h"
#include "engine/sdl/SdlBackend.h"
#include "match/Game.h"
#include "table/FinalStack.h"

namespace {

// Nine cards on the right lane (19) and five on the middle one (19); then a Ten and an Ace
// make 21 on the left lane, a King busts the middle one, and a Nine is turned onto the waste.
// The frames timed are those while the left lane's 21 shows its popup and flies its amount and
// the middle lane, all its cards still on it, plays its clear animation.
constexpr const char* kBusyTable =
    "turns 2H 2C 2D 2S 3H 3C 3D AH AD 4H 4C 4D 4S 3S 10H AS KH 9D\n"
    "draw\ndrop 2\ndraw\ndrop 2\ndraw\ndrop 2\ndraw\ndrop 2\ndraw\ndrop 2\n"
    "draw\ndrop 2\ndraw\ndrop 2\ndraw\ndrop 2\ndraw\ndrop 2\n"
    "draw\ndrop 1\ndraw\ndrop 1\ndraw\ndrop 1\ndraw\ndrop 1\ndraw\ndrop 1\nsettle\n"
    "draw\ndrop 0\ndraw\ndrop 0\ndraw\ntap 1\ndraw\nwait 0.5\n";
constexpr int kBusyCards = 15, kBusyEffects = 2;

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

int CardsOnLanes() {
    int n = 0;
    for (const auto& lane : FinalStack::Instance)
        if (lane) n += lane->CardCount();
    return n;
}

// Lanes playing their clear animation, and score popups showing.
int EffectsInFlight(const engine::Engine& engine) {
    int n = 0;
    for (const auto& lane : FinalStack::Instance)
        if (lane && lane->isCollapsing()) ++n;
    if (const Game* game = engine.FindObjectOfType<Game>())
        for (const auto& popup : {game->TwentyOneImg, game->BonusImageSrc, game->OopsImg})
            if (popup && popup->gameObject().activeInHierarchy() &&
                popup->rectTransform().localScale.x > 0)
                ++n;
    return n;
}

struct BusyTable {
    bench::BenchFolder folder{"table"};
    std::unique_ptr<app::HeadlessSession> session;

    BusyTable() {
        engine::Log::SetConsoleEnabled(false);
        app::Options options;
        options.headless = true;
        options.platformSeed = options.engineSeed = 3;
        session = std::make_unique<app::HeadlessSession>(options, folder.path());
        app::PlayScript parsed = app::ParsePlayScript(kBusyTable);
        Game::nextDealOverride = parsed.turns;
        session->StartMatch();
        app::RunPlayScript(parsed, *session);
    }
    engine::Engine& engine() { return session->engine(); }
    // Still as busy as the benchmark says: the cards on the lanes and effects running.
    bool Busy() {
        return CardsOnLanes() >= kBusyCards && EffectsInFlight(engine()) >= kBusyEffects;
    }
};

void BM_TableUpdate(benchmark::State& state) {
    // One run of the game at a time in a process (it owns the network's threads).
    std::unique_ptr<BusyTable> fresh;
    double tweensAtStart = 0;
    for (auto _ : state) {
        // Each pass replays the same second of effects from a fresh table state; making it and
        // taking the last one down are not timed.
        state.PauseTiming();
        fresh.reset();
        fresh = std::make_unique<BusyTable>();
        tweensAtStart = static_cast<double>(fresh->engine().tweens().ActiveCount());
        state.ResumeTiming();
        for (int i = 0; i < 60; ++i) fresh->engine().Step(1.0f / 60);
    }
    fresh.reset();  // the timed loop has ended
    state.counters["tweensAtStart"] = tweensAtStart;
    state.SetItemsProcessed(state.iterations() * 60);  // frames
}
BENCHMARK(BM_TableUpdate)->Unit(benchmark::kMillisecond)->Iterations(5);

// One opaque full-screen copy with SDL's software renderer onto a surface of the frame's size.
class OpaqueCopy {
public:
    OpaqueCopy(int width, int height)
        : target_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32,
                                                 engine::sdl::kRenderPixelFormat)),
          renderer_(SDL_CreateSoftwareRenderer(target_.get())),
          picture_(SDL_CreateTexture(renderer_.get(), engine::sdl::kRenderPixelFormat,
                                     SDL_TEXTUREACCESS_STATIC, width, height)) {
        std::vector<Uint32> pixels(static_cast<size_t>(width) * height, 0xFF336633u);
        SDL_UpdateTexture(picture_.get(), nullptr, pixels.data(), width * 4);
        SDL_SetTextureBlendMode(picture_.get(), SDL_BLENDMODE_NONE);
    }
    double Seconds() {
        auto start = std::chrono::steady_clock::now();
        SDL_RenderCopy(renderer_.get(), picture_.get(), nullptr, nullptr);
        SDL_RenderFlush(renderer_.get());
        return ::Seconds(start);
    }

private:
    engine::sdl::SurfacePtr target_;
    engine::sdl::RendererPtr renderer_;
    engine::sdl::TexturePtr picture_;
};

// What draws (and with present:1 shows) one frame of the table.
class FrameDrawer {
public:
    FrameDrawer(bool present, bool layer) {
        engine::sdl::SceneRendererOptions options;
        options.staticLayer = layer;
        if (!present) {
            offscreen_.emplace(engine::Color::Black(), options);
            return;
        }
        engine::sdl::SdlBackendOptions window;
        window.renderer = "software";
        window.size = {1080, 1920};
        window.audioDrivers = {};
        std::string error;
        window_ = engine::sdl::SdlBackend::Create(window, &error);
    }
    bool ok() const { return offscreen_ || window_; }
    const char* where() const {
        return offscreen_ ? "off-screen" : SDL_GetCurrentVideoDriver();
    }
    bool Draw(const engine::Engine& engine) {
        std::string error;
        if (offscreen_) return offscreen_->Render(engine, &error) != nullptr;
        window_->Render(engine);
        return !window_->frameHeld();
    }

private:
    std::optional<engine::sdl::OffscreenRenderer> offscreen_;
    std::unique_ptr<engine::sdl::SdlBackend> window_;
};

// Each frame the table moves on by 1/60 s (not timed) and is drawn (timed), then one copy is
// timed; when the table is no longer busy a fresh one starts the effects again (not timed).
// layer:0 draws every frame in full, as a frame that composes the layer again does.
void BM_TableFrame1080x1920(benchmark::State& state) {
    const bool layer = state.range(0) != 0, present = state.range(1) != 0;
    FrameDrawer drawer(present, layer);
    if (!drawer.ok()) {
        state.SkipWithError("no window to present in");
        return;
    }
    OpaqueCopy copy(1080, 1920);
    std::unique_ptr<BusyTable> table;
    double drawn = 0, copied = 0, worst = 0;
    long frames = 0, tables = 0;
    for (auto _ : state) {
        if (table) table->engine().Step(1.0f / 60);
        if (!table || !table->Busy()) {
            table.reset();
            table = std::make_unique<BusyTable>();
            ++tables;
            // Drawn as a window would until the effects start, within a second of the last card
            // (the first frame of a scene paints its art).
            drawer.Draw(table->engine());
            for (int i = 0; i < 60 && !table->Busy(); ++i) {
                table->engine().Step(1.0f / 60);
                drawer.Draw(table->engine());
            }
            if (!table->Busy()) {
                state.SkipWithError("the table never got busy");
                break;
            }
        }
        auto start = std::chrono::steady_clock::now();
        if (!drawer.Draw(table->engine())) {
            state.SkipWithError("a frame was left undrawn");
            break;
        }
        const double took = Seconds(start);
        state.SetIterationTime(took);
        drawn += took;
        worst = std::max(worst, took);
        copied += copy.Seconds();
        ++frames;
    }
    table.reset();
    state.counters["copyMs"] = frames > 0 ? copied / frames * 1e3 : 0;
    state.counters["worstMs"] = worst * 1e3;
    state.counters["vsCopy"] = copied > 0 ? drawn / copied : 0;
    state.counters["framesPerTable"] = tables > 0 ? static_cast<double>(frames) / tables : 0;
    state.SetLabel(drawer.where());
}
BENCHMARK(BM_TableFrame1080x1920)->ArgNames({"layer", "present"})
    ->Args({1, 0})->Args({0, 0})->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300);

}  // namespace
