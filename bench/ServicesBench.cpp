// The services under load from 16 keep-alive clients on 127.0.0.1: acknowledged durable writes
// per second and leaf reads per second, on SQLite and (when CARDIVO_BENCH_POSTGRES names a
// postgresql:// database) on PostgreSQL; and SQLite's own commit rate on this disk, the figure
// that group commit multiplies.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "services/Server.h"

namespace {

// Used as the benchmark thread count; each thread opens a client of its own.
constexpr int kClients = 16;

// `mkdtemp` writes the unique suffix into `base` itself, so the returned path is the folder
// actually made.
std::filesystem::path TempDir(const char* what) {
    std::string base =
        std::filesystem::temp_directory_path().string() + "/cardivo-bench-" + what + "-XXXXXX";
    if (!mkdtemp(base.data())) std::abort();
    return base;
}

// One server per store for the whole run, with one registered player whose leaves are read.
struct Running {
    std::unique_ptr<services::Server> server;
    int port = 0;
    std::string token, user;  // the player's "/db/users/<id>"
};

// Called by every benchmark thread. The lock lets the first one build the server while the others
// wait and then share it; the static map keeps it alive, so the plain pointer stays valid after
// the lock is released. Returns null for PostgreSQL when the variable is unset or empty, leaving
// the slot empty so that a later call tries again.
Running* Services(bool postgres) {
    static std::mutex mutex;
    static std::map<bool, std::unique_ptr<Running>> running;
    std::lock_guard lock(mutex);
    auto& r = running[postgres];
    if (r) return r.get();
    services::ServerOptions options;
    options.dataDir = TempDir(postgres ? "postgres" : "sqlite");
    if (postgres) {
        const char* url = std::getenv("CARDIVO_BENCH_POSTGRES");
        if (!url || !*url) return nullptr;
        options.database = url;
    }
    r = std::make_unique<Running>();
    r->server = std::make_unique<services::Server>(options);
    r->port = r->server->Start();
    httplib::Client c("127.0.0.1", r->port);
    // Registers the player whose token authorises all the load, then stores one leaf so that the
    // read benchmarks have something to fetch.
    const auto reply = c.Post("/players", "{}", "application/json");
    const auto body = nlohmann::json::parse(reply->body);
    r->token = body["token"];
    r->user = "/db/users/" + std::to_string(body["id"].get<int64_t>());
    c.Put((r->user + "/leaf.json").c_str(), {{"Authorization", "Bearer " + r->token}}, "\"a leaf\"",
          "application/json");
    return r.get();
}

// Keep-alive spares each request a new connection, and no-delay stops small packets being held
// back, so the figures show the services rather than connection set-up.
std::unique_ptr<httplib::Client> Client(int port) {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
    c->set_keep_alive(true);
    c->set_tcp_nodelay(true);
    return c;
}

// The body of all four service benchmarks, run by each thread at once. Without a server every
// thread marks the run as skipped and returns before its loop.
void Load(benchmark::State& state, bool postgres, bool writes) {
    Running* r = Services(postgres);
    if (!r) {
        state.SkipWithError("set CARDIVO_BENCH_POSTGRES=postgresql://... to measure PostgreSQL");
        return;
    }
    auto client = Client(r->port);
    const httplib::Headers auth = {{"Authorization", "Bearer " + r->token}};
    const std::string& user = r->user;
    const std::string leaf = user + "/leaf.json";
    // Each thread writes under its own prefix, so no two clients touch the same leaf. Numbers wrap
    // at 1000: thread 3 writes t3k0 to t3k999, then overwrites t3k0, which bounds the stored data
    // however long the run lasts.
    const std::string prefix = user + "/bench/t" + std::to_string(state.thread_index()) + "k";
    int64_t n = 0, failed = 0;
    for (auto _ : state) {
        httplib::Result reply =
            writes ? client->Put((prefix + std::to_string(n % 1000) + ".json").c_str(), auth,
                                 std::to_string(n), "application/json")
                   : client->Get(leaf.c_str(), auth);
        // A failure is counted and the loop goes on. Only thread 0 prints, and only its first, so
        // a broken server doesn't flood the output. A result without a reply has no body to show,
        // so the transport error is printed instead.
        if (!reply || reply->status != 200) {
            if (failed++ == 0 && state.thread_index() == 0)
                std::fprintf(
                    stderr, "first failure: %s\n",
                    reply ? reply->body.c_str() : httplib::to_string(reply.error()).c_str());
        }
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
    // Averaged over the threads: 32 failures among 16 clients show as 2.
    state.counters["failed"] =
        benchmark::Counter(static_cast<double>(failed), benchmark::Counter::kAvgThreads);
}

void BM_ServicesWrites_Sqlite(benchmark::State& s) {
    Load(s, false, true);
}
void BM_ServicesReads_Sqlite(benchmark::State& s) {
    Load(s, false, false);
}
void BM_ServicesWrites_Postgres(benchmark::State& s) {
    Load(s, true, true);
}
void BM_ServicesReads_Postgres(benchmark::State& s) {
    Load(s, true, false);
}
// Rates are taken against wall time, because the clients spend much of theirs waiting for replies,
// which CPU time would leave out.
BENCHMARK(BM_ServicesWrites_Sqlite)->Threads(kClients)->UseRealTime()->MinTime(3);
BENCHMARK(BM_ServicesReads_Sqlite)->Threads(kClients)->UseRealTime()->MinTime(3);
BENCHMARK(BM_ServicesWrites_Postgres)->Threads(kClients)->UseRealTime()->MinTime(3);
BENCHMARK(BM_ServicesReads_Postgres)->Threads(kClients)->UseRealTime()->MinTime(3);

// One row inserted and committed per iteration, WAL with full syncs, as the services commit.
void BM_SqliteRawCommit(benchmark::State& state) {
    const auto dir = TempDir("raw");
    sqlite3* db = nullptr;
    sqlite3_open((dir / "raw.sqlite").c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE t(k INTEGER "
                 "PRIMARY KEY, v TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO t VALUES(?1, 'value')", -1, &insert, nullptr);
    int64_t k = 0;
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        // Keys repeat after 1000 iterations and the statement replaces the old row, so the table
        // stops growing at 1000 rows.
        sqlite3_bind_int64(insert, 1, k++ % 1000);
        sqlite3_step(insert);
        // The statement must be reset before the next pass can bind a new key to it.
        sqlite3_reset(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations());
    // The statement goes first, as SQLite refuses to close a connection that still has one; the
    // files are deleted only after that.
    sqlite3_finalize(insert);
    sqlite3_close(db);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SqliteRawCommit)->UseRealTime()->MinTime(2);

}  // namespace
