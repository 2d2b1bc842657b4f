// Verdicts on whole-match records: how many a single core gives per second (the services take
// each reported score's record through one). The records are of bot matches over a few seeds.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

#include "app/Bot.h"
#include "app/HeadlessSession.h"
#include "bench/BenchFolder.h"
#include "engine/Log.h"
#include "replay/Recorder.h"
#include "replay/Verify.h"

namespace {

std::string RecordOfBotMatch(uint64_t seed) {
    const bench::BenchFolder folder("replay");
    std::string bytes;
    {
        app::Options options;
        options.headless = options.bot = true;
        options.platformSeed = seed;
        options.engineSeed = seed;
        app::HeadlessSession session(options, folder.path());
        replay::Recorder recorder(session.engine());
        session.StartMatch();
        app::PlayBotMatch(session);
        if (!recorder.record() || !recorder.record()->claimed)
            throw std::runtime_error("the bot match was not reported");
        bytes = replay::Encode(*recorder.record());
    }
    return bytes;
}

void BM_VerifyRecord(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    std::vector<std::string> records;
    // The matches are played before the timed loop, so their cost stays out of the figures.
    for (uint64_t seed = 1; seed <= 4; ++seed) records.push_back(RecordOfBotMatch(seed));
    size_t next = 0, bytes = 0;
    double frames = 0;
    for (auto _ : state) {
        // Takes the records in turn, seeds 1, 2, 3, 4, then 1 again, so that no single match
        // decides the result.
        const std::string& record = records[next++ % records.size()];
        const replay::Verdict v = replay::Verify(record);
        // A rejected record ends the run with its reason, as the time of a refusal would not stand
        // for a full verdict.
        if (!v.accepted) {
            state.SkipWithError(v.reason.c_str());
            break;
        }
        bytes += record.size();
        frames += static_cast<double>(v.frames);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["verdictsPerSecond"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Both averages are over verdicts given, so a record verified more often weighs more.
    state.counters["framesPerRecord"] = frames / static_cast<double>(state.iterations());
    state.counters["bytesPerRecord"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VerifyRecord)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
