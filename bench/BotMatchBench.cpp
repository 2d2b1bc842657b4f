// A whole bot match headless at 60 frames per second: how much faster than real time it runs.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/Bot.h"
#include "app/HeadlessSession.h"
#include "bench/BenchFolder.h"
#include "engine/Log.h"

namespace {

void BM_BotMatch(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const bench::BenchFolder folder("bot");
    double gameSeconds = 0, wallSeconds = 0;
    uint64_t seed = 1;
    {
        // The pictures and sounds are made once per process; the figure is the match itself.
        app::Options warmUp;
        warmUp.headless = true;
        app::HeadlessSession session(warmUp, folder.path());
        session.StartMatch();
    }
    for (auto _ : state) {
        folder.Clear();
        app::Options options;
        options.headless = true;
        options.platformSeed = seed;
        options.engineSeed = seed++;
        app::HeadlessSession session(options, folder.path());
        auto start = std::chrono::steady_clock::now();
        session.StartMatch();
        app::PlayBotMatch(session);
        wallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += session.Summary()["gameSeconds"].get<double>();
    }
    state.counters["timesRealTime"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["gameSecondsPerMatch"] = gameSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BotMatch)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
