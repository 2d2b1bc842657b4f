// The tournament report endpoint under 16 concurrent reporters on 127.0.0.1: each report is a
// whole HTTP exchange (token, entry, the hand-off to the replay queue and back, the durable
// store of the result, the rank and the board in the answer). The replay itself is stood in for
// by a checker that accepts at once, so this is the endpoint's own cost; the replays a core
// verifies per second are measured by the replay's own benchmark, and bound the endpoint when
// real records come in.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Base64.h"
#include "services/Server.h"
#include "services/Tournaments.h"

namespace {

constexpr int kReporters = 16;
constexpr int kReportsEach = 100;

struct Running {
    std::unique_ptr<services::Server> server;
    int port = 0;
    std::vector<std::string> tokens;  // one entered player per report
    std::atomic<size_t> next{0};
};

Running& Services() {
    static std::once_flag once;
    static Running r;
    std::call_once(once, [] {
        std::string base = std::filesystem::temp_directory_path().string() +
                           "/cardivo-bench-reports-XXXXXX";
        if (!mkdtemp(base.data())) std::abort();
        services::ServerOptions options;
        options.dataDir = base;
        options.tournaments.adminToken = "bench";
        options.verifier = [](const services::ReportToVerify&) {
            return services::VerifyResult{services::VerifyResult::Kind::Accepted, ""};
        };
        r.server = std::make_unique<services::Server>(options);
        r.port = r.server->Start();
        httplib::Client c("127.0.0.1", r.port);
        const nlohmann::json cup{{"id", "bench"},
                                 {"startsAt", services::UtcText(services::NowMs() - 1000)},
                                 {"endsAt", services::UtcText(services::NowMs() + 86400000)}};
        c.Post("/tournaments", {{"Authorization", "Bearer bench"}}, cup.dump(), "application/json");
        for (int i = 0; i < kReporters * kReportsEach; ++i) {
            const auto reply = c.Post("/players", "{}", "application/json");
            const std::string token = nlohmann::json::parse(reply->body)["token"];
            c.Post("/tournaments/bench/entries", {{"Authorization", "Bearer " + token}}, "",
                   "application/json");
            r.tokens.push_back(token);
        }
    });
    return r;
}

void BM_TournamentReports(benchmark::State& state) {
    Running& r = Services();
    httplib::Client client("127.0.0.1", r.port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    // A few kB, as a whole match's record is.
    const std::string record = engine::EncodeBase64(std::string(4096, 'r'));
    int64_t refused = 0;
    for (auto _ : state) {
        const size_t i = r.next++ % r.tokens.size();
        const nlohmann::json report{{"score", 1000 + static_cast<int>(i)}, {"record", record}};
        const auto reply = client.Post("/tournaments/bench/reports",
                                       {{"Authorization", "Bearer " + r.tokens[i]}},
                                       report.dump(), "application/json");
        if (!reply || reply->status != 200) ++refused;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["refused"] = benchmark::Counter(static_cast<double>(refused));
}
BENCHMARK(BM_TournamentReports)
    ->Threads(kReporters)
    ->Iterations(kReportsEach)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
