// One frame of the full table while a 21, a streak bonus and a bust play their effects: the
// update and the software render at 1080 x 1920, measured apart. The render is also given as a
// multiple of one opaque full-screen copy timed in the same run (`vsCopy`), which reads the same
// on a fast machine and a slow one.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/HeadlessSession.h"
#include "app/PlayScript.h"
#include "engine/Log.h"
#include "engine/sdl/Offscreen.h"
#include "match/Game.h"

namespace {

// Lanes hold a Ten each; then Aces make two 21s in a row (the second with a streak bonus) and a
// Nine and a Five bust the third lane, all within a second, so every kind of effect is running.
constexpr const char* kBusyTable =
    "turns 10H 10C 10D AS AD 9S 5C\n"
    "draw\ndrop 0\ndraw\ndrop 1\ndraw\ndrop 2\nsettle\n"
    "draw\ndrop 0\ndraw\ndrop 1\ndraw\ntap 2\ndraw\ntap 2\nwait 1.1\n";
// The same table just as the last card lands: the effects of the next second are all to come.
constexpr const char* kBusyTableStart =
    "turns 10H 10C 10D AS AD 9S 5C\n"
    "draw\ndrop 0\ndraw\ndrop 1\ndraw\ndrop 2\nsettle\n"
    "draw\ndrop 0\ndraw\ndrop 1\ndraw\ntap 2\ndraw\ntap 2\n";

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

struct BusyTable {
    std::string folder = std::filesystem::temp_directory_path().string() + "/cardivo-bench-table";
    std::unique_ptr<app::HeadlessSession> session;

    explicit BusyTable(const char* script = kBusyTable) {
        engine::Log::SetConsoleEnabled(false);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        app::Options options;
        options.headless = true;
        options.platformSeed = options.engineSeed = 3;
        session = std::make_unique<app::HeadlessSession>(options, folder);
        app::PlayScript parsed = app::ParsePlayScript(script);
        Game::nextDealOverride = parsed.turns;
        session->StartMatch();
        app::RunPlayScript(parsed, *session);
    }
    ~BusyTable() {
        session.reset();
        std::filesystem::remove_all(folder);
    }
};

void BM_TableUpdate(benchmark::State& state) {
    // One run of the game at a time in a process (it owns the network's threads): the table as
    // dealt is counted first, then each pass makes its own.
    double tweensAtStart = 0;
    {
        BusyTable table;
        tweensAtStart = static_cast<double>(table.session->engine().tweens().ActiveCount());
    }
    std::optional<BusyTable> fresh;
    for (auto _ : state) {
        // Each pass replays the same second of effects from a fresh table state; making it and
        // taking the last one down are not timed.
        state.PauseTiming();
        fresh.reset();
        fresh.emplace();
        state.ResumeTiming();
        for (int i = 0; i < 60; ++i) fresh->session->engine().Step(1.0f / 60);
    }
    fresh.reset();  // the timed loop has ended
    state.counters["tweensAtStart"] = tweensAtStart;
    state.SetItemsProcessed(state.iterations() * 60);  // frames
}
BENCHMARK(BM_TableUpdate)->Unit(benchmark::kMillisecond)->Iterations(5);

// One opaque full-screen copy with the software renderer: what the render is measured against.
double OpaqueCopySeconds(int width, int height) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32,
                                                         engine::sdl::kRenderPixelFormat);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    SDL_Texture* picture = SDL_CreateTexture(renderer, engine::sdl::kRenderPixelFormat,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
    std::vector<Uint32> pixels(static_cast<size_t>(width) * height, 0xFF336633u);
    SDL_UpdateTexture(picture, nullptr, pixels.data(), width * 4);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    std::vector<double> times;
    for (int i = 0; i < 60; ++i) {
        auto start = std::chrono::steady_clock::now();
        SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        SDL_RenderFlush(renderer);
        times.push_back(Seconds(start));
    }
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    std::nth_element(times.begin(), times.begin() + 30, times.end());
    return times[30];
}

// Each frame the table moves on by 1/60 s (not timed) and is rendered (timed); after the second
// of effects a fresh table starts them again.
// The argument 0 draws every frame in full, as a frame that composes the layer again does.
void BM_TableRender1080x1920(benchmark::State& state) {
    std::optional<BusyTable> table;
    table.emplace(kBusyTableStart);
    engine::sdl::SceneRendererOptions options;
    options.staticLayer = state.range(0) != 0;
    engine::sdl::OffscreenRenderer renderer(engine::Color::Black(), options);
    std::string error;
    const double copy = OpaqueCopySeconds(1080, 1920);
    double rendered = 0, worst = 0;
    long frames = 0, step = 0;
    for (auto _ : state) {
        if (++step > 75) {
            table.reset();
            table.emplace(kBusyTableStart);
            step = 1;
        }
        table->session->engine().Step(1.0f / 60);
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(renderer.Render(table->session->engine(), &error));
        const double took = Seconds(start);
        state.SetIterationTime(took);
        rendered += took;
        worst = std::max(worst, took);
        ++frames;
    }
    state.counters["copyMs"] = copy * 1e3;
    state.counters["worstMs"] = worst * 1e3;
    state.counters["vsCopy"] = frames > 0 && copy > 0 ? rendered / frames / copy : 0;
}
BENCHMARK(BM_TableRender1080x1920)->ArgName("layer")->Arg(1)->Arg(0)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300);

}  // namespace
