// The tournament report endpoint under 16 concurrent reporters on 127.0.0.1: each report is a
// whole HTTP exchange (token, entry, the hand-off to the replay queue and back, the durable
// store of the result, the rank and the board in the answer). BM_TournamentReports stands in
// for the replay with a checker that accepts at once, so it is the endpoint's own cost;
// BM_TournamentReportsReplayed sends the records of real bot matches of the tournament's deal,
// each proven by the game's replay as `cardivo-services` does it (in its pool of verifier
// processes), so it is what a server answers when every report is a real one. Every
// repetition reports for players entered just before it: a second report of an entry is only
// the stored answer again, and would measure no replay at all.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/HeadlessSession.h"
#include "engine/Base64.h"
#include "engine/Log.h"
#include "replay/MatchRecord.h"
#include "replay/Recorder.h"
#include "services/ReplayVerifier.h"
#include "services/Server.h"
#include "services/Tournaments.h"

namespace {

constexpr int kReporters = 16;
constexpr int kReportsEach = 100;
constexpr int kReplayedEach = 8;

struct Report {
    int32_t score;
    std::string record;  // base64
};

struct Running {
    std::unique_ptr<services::Server> server;
    int port = 0;
    std::vector<std::string> tokens;  // one entered player per report of this repetition
    std::atomic<size_t> next{0};
    uint64_t seed = 0, engineSeed = 0;  // the tournament's
    // The matches the players report, in turn, each sealed for the reporter's own entry; none:
    // a few kB of bytes of the reporter's own, as a whole match's record is.
    std::vector<replay::MatchRecord> matches;
    std::vector<Report> reports;  // what this repetition's players send, one each
};

// Players registered and entered in the tournament, in place of those of the last repetition.
void EnterNew(Running& r, int entrants) {
    httplib::Client c("127.0.0.1", r.port);
    r.tokens.clear();
    r.reports.clear();
    r.next = 0;
    for (int i = 0; i < entrants; ++i) {
        const auto reply = c.Post("/players", "{}", "application/json");
        const std::string token = nlohmann::json::parse(reply->body)["token"];
        const auto entry = c.Post("/tournaments/bench/entries", {{"Authorization", "Bearer " + token}},
                                  "", "application/json");
        const nlohmann::json entered = nlohmann::json::parse(entry->body);
        r.seed = std::stoull(entered["seed"].get<std::string>());
        r.engineSeed = std::stoull(entered["engineSeed"].get<std::string>());
        r.tokens.push_back(token);
        // A record counts once: each player sends bytes of their own.
        const replay::RecordEntry ticket{entered["entry"].get<int64_t>(),
                                         entered["player"].get<int64_t>(),
                                         entered["secret"].get<std::string>(), {}};
        if (r.matches.empty()) {
            r.reports.push_back({1000, engine::EncodeBase64(std::string(4096, 'r') +
                                                            std::to_string(ticket.id))});
            continue;
        }
        replay::MatchRecord sealed = r.matches[static_cast<size_t>(i) % r.matches.size()];
        sealed.entry = ticket;
        r.reports.push_back(
            {sealed.claimed->finalScore, engine::EncodeBase64(replay::Encode(sealed))});
    }
}

void Start(Running& r, services::ReportVerifier verifier) {
    std::string base = std::filesystem::temp_directory_path().string() +
                       "/cardivo-bench-reports-XXXXXX";
    if (!mkdtemp(base.data())) std::abort();
    services::ServerOptions options;
    options.dataDir = base;
    options.tournaments.adminToken = "bench";
    options.verifier = std::move(verifier);
    r.server = std::make_unique<services::Server>(options);
    r.port = r.server->Start();
    httplib::Client c("127.0.0.1", r.port);
    const nlohmann::json cup{{"id", "bench"},
                             {"startsAt", services::UtcText(services::NowMs() - 1000)},
                             {"endsAt", services::UtcText(services::NowMs() + 86400000)}};
    c.Post("/tournaments", {{"Authorization", "Bearer bench"}}, cup.dump(), "application/json");
    EnterNew(r, 1);  // for the seeds
}

Running& Accepting() {
    static std::once_flag once;
    static Running r;
    std::call_once(once, [] {
        Start(r, [](const services::ReportToVerify&) {
            return services::VerifyResult{services::VerifyResult::Kind::Accepted, ""};
        });
    });
    return r;
}

// A bot match of the tournament's deal at its own frame length, and its record.
replay::MatchRecord BotMatchOf(const Running& r, double frameTime) {
    const std::string folder =
        std::filesystem::temp_directory_path().string() + "/cardivo-bench-report-match";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    replay::MatchRecord record;
    {
        app::Options options;
        options.headless = options.bot = true;
        options.platformSeed = r.seed;
        options.engineSeed = r.engineSeed;
        options.tournament = "bench";
        options.frameTime = frameTime;
        app::HeadlessSession session(options, folder);
        replay::Recorder recorder(session.engine());
        session.StartMatch();
        app::PlayBotMatch(session);
        if (!recorder.record() || !recorder.record()->claimed) std::abort();
        record = *recorder.record();
    }
    std::filesystem::remove_all(folder);
    return record;
}

Running& Replaying() {
    static std::once_flag once;
    static Running r;
    std::call_once(once, [] {
        engine::Log::SetConsoleEnabled(false);
        Start(r, services::ReplayVerifier());
        for (double frameTime : {1.0 / 60, 1.0 / 50, 1.0 / 72, 1.0 / 90})
            r.matches.push_back(BotMatchOf(r, frameTime));
    });
    return r;
}

void Reports(benchmark::State& state, Running& r) {
    // The other threads wait for this one at the start of the loop.
    if (state.thread_index() == 0)
        EnterNew(r, static_cast<int>(state.max_iterations) * state.threads());
    httplib::Client client("127.0.0.1", r.port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(std::chrono::seconds(120));
    int64_t refused = 0;
    for (auto _ : state) {
        const size_t i = r.next++ % r.tokens.size();
        const Report& sent = r.reports[i % r.reports.size()];
        const nlohmann::json report{{"score", sent.score}, {"record", sent.record}};
        const auto reply = client.Post("/tournaments/bench/reports",
                                       {{"Authorization", "Bearer " + r.tokens[i]}},
                                       report.dump(), "application/json");
        if (!reply || reply->status != 200) ++refused;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["refused"] = benchmark::Counter(static_cast<double>(refused));
}

void BM_TournamentReports(benchmark::State& state) { Reports(state, Accepting()); }
BENCHMARK(BM_TournamentReports)
    ->Threads(kReporters)
    ->Iterations(kReportsEach)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_TournamentReportsReplayed(benchmark::State& state) { Reports(state, Replaying()); }
BENCHMARK(BM_TournamentReportsReplayed)
    ->Threads(kReporters)
    ->Iterations(kReplayedEach)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
