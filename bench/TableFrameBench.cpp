// One frame of the full table while a 21, a streak bonus and a bust play their effects: the
// update and the software render at 1080 x 1920, measured apart.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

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

struct BusyTable {
    std::string folder = std::filesystem::temp_directory_path().string() + "/cardivo-bench-table";
    std::unique_ptr<app::HeadlessSession> session;

    BusyTable() {
        engine::Log::SetConsoleEnabled(false);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        app::Options options;
        options.headless = true;
        options.platformSeed = options.engineSeed = 3;
        session = std::make_unique<app::HeadlessSession>(options, folder);
        app::PlayScript script = app::ParsePlayScript(kBusyTable);
        Game::nextDealOverride = script.turns;
        session->StartMatch();
        app::RunPlayScript(script, *session);
    }
    ~BusyTable() {
        session.reset();
        std::filesystem::remove_all(folder);
    }
};

void BM_TableUpdate(benchmark::State& state) {
    BusyTable table;
    engine::Engine& engine = table.session->engine();
    for (auto _ : state) {
        // Each pass replays the same second of effects from a fresh table state.
        state.PauseTiming();
        BusyTable fresh;
        state.ResumeTiming();
        for (int i = 0; i < 60; ++i) fresh.session->engine().Step(1.0f / 60);
    }
    state.counters["tweensAtStart"] = static_cast<double>(engine.tweens().ActiveCount());
    state.SetItemsProcessed(state.iterations() * 60);  // frames
}
BENCHMARK(BM_TableUpdate)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TableRender1080x1920(benchmark::State& state) {
    BusyTable table;
    engine::sdl::OffscreenRenderer renderer;
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(renderer.Render(table.session->engine(), &error));
    state.counters["tweens"] = static_cast<double>(table.session->engine().tweens().ActiveCount());
}
BENCHMARK(BM_TableRender1080x1920)->Unit(benchmark::kMillisecond);

}  // namespace
