// What an operator relies on: liveness and readiness as the store comes and goes, the metrics
// a scraper reads, the access log's line, settings from a file and the environment, and a
// backup taken from a running server that restores into a working store.
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/services/ServicesFixture.h"
#include "tests/services/ServicesProgram.h"

namespace servicestest {
namespace {

// GET with the answer's headers.
httplib::Result Get(int port, const std::string& path) {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(30, 0);
    return c.Get(path);
}

class ReadinessTest : public ServicesTest {};

TEST_P(ReadinessTest, ReadyFollowsTheStoreWhileAliveAndPingStayOk) {
    const int port = S().Port();
    ASSERT_EQ(Get(port, "/healthz")->status, 200);
    ASSERT_EQ(Get(port, "/readyz")->status, 200);

    std::function<bool()> mend;
    if (GetParam() == Backend::Sqlite) {
        // Statements prepared before are checked against the tables on their next use.
        OnStore(S(), "ALTER TABLE tree RENAME TO tree_away");
        mend = [&] {
            OnStore(S(), "ALTER TABLE tree_away RENAME TO tree");
            return true;
        };
    } else {
        std::string whyNot;
        PostgresCluster* cluster = PostgresCluster::Shared(whyNot);
        ASSERT_TRUE(cluster) << whyNot;
        cluster->Stop();
        mend = [cluster] { return cluster->Restart(); };
    }

    const auto down = Get(port, "/readyz");
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 503);
    EXPECT_TRUE(down->has_header("Retry-After"));
    EXPECT_NE(down->body.find("does not answer"), std::string::npos) << down->body;
    EXPECT_EQ(Get(port, "/healthz")->status, 200) << "the process still answers";
    EXPECT_EQ(Get(port, "/ping")->body, "ok\n") << "the game's ping is as it was";

    ASSERT_TRUE(mend());
    int status = 0;
    for (int i = 0; i < 100 && status != 200; ++i) {
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = Get(port, "/readyz")->status;
    }
    EXPECT_EQ(status, 200) << "ready again once the store is back";
}

SERVICES_ON_BOTH_STORES(ReadinessTest);

// The samples of a Prometheus text answer by series ("name{labels}"), checked line by line
// against the format: every sample's family is declared with a known type before it.
std::map<std::string, double> Samples(const std::string& text) {
    static const std::regex kSample(
        R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{([a-zA-Z_][a-zA-Z0-9_]*="([^"\\]|\\.)*",?)*\})? (\S+))");
    static const std::regex kType(R"(# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram))");
    std::map<std::string, std::string> types;
    std::map<std::string, double> samples;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (line.rfind("# HELP ", 0) == 0) continue;
        if (std::regex_match(line, m, kType)) {
            types[m[1]] = m[2];
            continue;
        }
        if (!std::regex_match(line, m, kSample)) {
            ADD_FAILURE() << "not a sample line: " << line;
            continue;
        }
        std::string family = m[1];
        for (const char* suffix : {"_bucket", "_sum", "_count"})
            if (!types.count(family) && family.ends_with(suffix))
                family.resize(family.size() - std::string(suffix).size());
        EXPECT_TRUE(types.count(family)) << "no TYPE before " << line;
        const std::string series = line.substr(0, line.rfind(' '));
        EXPECT_FALSE(samples.count(series)) << "twice: " << series;
        samples[series] = std::stod(m[5]);
    }
    return samples;
}

TEST(MetricsTest, CountersMoveWithRequestsAndStorageFailures) {
    Services s(Backend::Sqlite);
    ASSERT_TRUE(s.Ok());
    const auto scrape = [&] {
        const auto r = Get(s.Port(), "/metrics");
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->get_header_value("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);
        return Samples(r->body);
    };
    const std::string reads = R"({method="GET",route="/db/.*",status="200"})";
    const std::string readTimes = R"({method="GET",route="/db/.*"})";
    const auto [id, token] = s.Register();
    const std::string leaf = "/db/users/" + std::to_string(id) + "/leaf.json";
    auto before = scrape();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(s.Call("GET", leaf, {}, token).status, 200);
    ASSERT_EQ(s.Call("GET", "/no-such-address").status, 404);
    OnStore(s, "ALTER TABLE tree RENAME TO tree_away");
    EXPECT_EQ(s.Call("GET", leaf, {}, token).status, 503);
    OnStore(s, "ALTER TABLE tree_away RENAME TO tree");
    auto after = scrape();

    EXPECT_EQ(after["cardivo_http_requests_total" + reads] - before["cardivo_http_requests_total" + reads], 3);
    EXPECT_EQ(after[R"(cardivo_http_requests_total{method="GET",route="/db/.*",status="503"})"], 1);
    EXPECT_EQ(after[R"(cardivo_http_requests_total{method="",route="",status="404"})"], 1);
    EXPECT_EQ(after["cardivo_http_request_duration_seconds_count" + readTimes] -
                  before["cardivo_http_request_duration_seconds_count" + readTimes],
              4);
    EXPECT_EQ(after[R"(cardivo_http_request_duration_seconds_bucket{method="GET",route="/db/.*",le="+Inf"})"],
              after["cardivo_http_request_duration_seconds_count" + readTimes]);
    EXPECT_GT(after["cardivo_http_request_duration_seconds_sum" + readTimes], 0);
    EXPECT_EQ(after["cardivo_storage_errors_total"] - before["cardivo_storage_errors_total"], 1);
    EXPECT_GE(after["cardivo_http_open_connections"], 1) << "the scrape's own";
    EXPECT_TRUE(after.count("cardivo_http_queued_requests"));
    EXPECT_TRUE(after.count(R"(cardivo_reports_verified_total{verdict="accepted"})"));
}

TEST(MetricsTest, AMetricsListenerOfTheirOwnTakesThemOffTheMainAddress) {
    Services s(Backend::Sqlite, [](services::ServerOptions& o) { o.metricsPort = 0; });
    ASSERT_TRUE(s.Ok());
    ASSERT_GT(s.Server().MetricsPort(), 0);
    EXPECT_EQ(Get(s.Port(), "/metrics")->status, 404);
    ASSERT_EQ(s.Call("GET", "/ping").status, 200);
    const auto r = Get(s.Server().MetricsPort(), "/metrics");
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(Samples(r->body)[R"(cardivo_http_requests_total{method="GET",route="/ping",status="200"})"], 1);
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AccessLogTest, ALinePerRequestWithNoTokenOrQueryValue) {
    TempFolder folder;
    const auto log = folder.Path() / "access.log";
    ServicesProgram p({"--data-dir", (folder.Path() / "data").string(), "--access-log",
                       log.string()});
    const int port = p.WaitListening();
    ASSERT_GT(port, 0);
    const Reply registered = RawRequest(
        port, "POST /players HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    const std::string token = registered.Json().value("token", "");
    ASSERT_FALSE(token.empty());
    RawRequest(port, "GET /db/users/0.json?shallow=true&auth=" + token +
                         " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
                         "\r\nConnection: close\r\n\r\n");
    RawRequest(port, "PUT /db/users/0/a.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    p.Signal(SIGTERM);
    ASSERT_EQ(p.Wait(), 0);

    const std::string text = ReadAll(log);
    EXPECT_EQ(text.find(token), std::string::npos) << text;
    const std::string time = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)";
    const std::string took = R"( \d+\.\d{3}ms)";
    const std::vector<std::regex> expected = {
        std::regex(time + R"( \[access\] 127\.0\.0\.1 POST /players 200 \d+)" + took),
        std::regex(time + R"( \[access\] 127\.0\.0\.1 GET /db/users/0\.json\?auth&shallow 200 \d+)" + took),
        // Refused before the routes saw it: no body length.
        std::regex(time + R"( \[access\] 127\.0\.0\.1 PUT /db/users/0/a\.json 400 \d+)" + took),
    };
    // Each line once; those of one millisecond may come in either order.
    std::vector<bool> seen(expected.size());
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        size_t i = 0;
        while (i < expected.size() && (seen[i] || !std::regex_match(line, expected[i]))) ++i;
        ASSERT_LT(i, expected.size()) << "unexpected: " << line;
        seen[i] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 3) << text;
}

// A setting for the duration of a test.
class Environment {
public:
    Environment(const char* name, const std::string& value) : name_(name) {
        setenv(name, value.c_str(), 1);
    }
    ~Environment() { unsetenv(name_); }

private:
    const char* name_;
};

TEST(SettingsTest, TheCommandLineWinsOverTheEnvironmentWhichWinsOverTheFile) {
    TempFolder folder;
    const auto file = folder.Path() / "services.conf";
    std::ofstream(file) << "# the day, pinned\n  date = 2024-01-01  \nlisten=127.0.0.1:0\n"
                        << "no-access-log = true\n";
    const struct {
        bool file, environment, commandLine;
        const char* day;
    } cases[] = {
        {true, false, false, "01-01-2024"},
        {true, true, false, "02-02-2024"},
        {false, true, true, "03-03-2024"},
        {true, false, true, "03-03-2024"},
        {true, true, true, "03-03-2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file ? "file " : "") + (c.environment ? "environment " : "") +
                     (c.commandLine ? "command line" : ""));
        std::vector<std::string> args = {"--data-dir", (folder.Path() / "data").string()};
        if (c.file) args.insert(args.end(), {"--config", file.string()});
        if (c.commandLine) args.push_back("--date=2024-03-03");
        std::optional<Environment> env;
        if (c.environment) env.emplace("CARDIVO_SERVICES_DATE", "2024-02-02");
        ServicesProgram p(args);
        const int port = p.WaitListening();
        ASSERT_GT(port, 0);
        const Reply time =
            RawRequest(port, "GET /in.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        EXPECT_NE(time.body.find(std::string("Date=") + c.day), std::string::npos) << time.body;
        p.Signal(SIGTERM);
        EXPECT_EQ(p.Wait(), 0);
    }
}

TEST(SettingsTest, BadSettingsAreRefusedBeforeAnythingStarts) {
    TempFolder folder;
    const struct {
        const char* what;
        std::string fileText;  // empty: no file at all
        const char* variable;
        const char* value;
    } cases[] = {
        {"a name no option has", "nonsense = 1\n", nullptr, nullptr},
        {"a line with no value", "date\n", nullptr, nullptr},
        {"an action in the file", "backup = /tmp\n", nullptr, nullptr},
        {"a missing file", "", nullptr, nullptr},
        {"a switch that is neither true nor false", "# none\n", "CARDIVO_SERVICES_NO_ACCESS_LOG",
         "perhaps"},
        {"a bad value in the environment", "# none\n", "CARDIVO_SERVICES_LISTEN", "nowhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = folder.Path() / "bad.conf";
        std::filesystem::remove(file);
        if (!c.fileText.empty()) std::ofstream(file) << c.fileText;
        std::optional<Environment> env;
        if (c.variable) env.emplace(c.variable, c.value);
        ServicesProgram p({"--config", file.string(), "--data-dir", folder.Path().string()});
        EXPECT_EQ(p.Wait(), 2);
    }
}

std::string IntegrityCheck(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string verdict;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) += values[0] ? values[0] : "";
                return 0;
            },
            &verdict, nullptr);
    sqlite3_close(db);
    return verdict;
}

TEST(BackupTest, ABackupOfARunningServerRestoresIntoAWorkingStore) {
    TempFolder folder;
    const auto backup = folder.Path() / "backup";
    Services live(Backend::Sqlite);
    ASSERT_TRUE(live.Ok());
    const auto registered = live.Register();
    const int64_t id = registered.first;
    const std::string token = registered.second;
    const std::string kept = "/db/users/" + std::to_string(id) + "/kept.json";
    ASSERT_EQ(live.Call("PUT", kept, R"({"coins": 120})", token).status, 200);

    // Writes go on during the copy: it must not wait for them, nor catch one half made.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; !done; ++i)
            live.Call("PUT", "/db/users/" + std::to_string(id) + "/busy.json",
                      R"({"a": )" + std::to_string(i) + R"(, "b": )" + std::to_string(i) + "}",
                      token);
    });
    ServicesProgram p({"--data-dir", live.DataDir().string(), "--backup", backup.string()});
    const auto code = p.Wait(std::chrono::seconds(30));
    done = true;
    writer.join();
    ASSERT_EQ(code, 0);
    EXPECT_EQ(IntegrityCheck(backup / "services.sqlite"), "ok");
    EXPECT_EQ(std::filesystem::status(backup / "services.sqlite").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(ReadAll(backup / "tournament.secret"), ReadAll(live.DataDir() / "tournament.secret"));

    // The restore: the backup's files are a data folder of their own.
    Services restored(backup, "");
    ASSERT_TRUE(restored.Ok());
    EXPECT_EQ(restored.Call("GET", kept, {}, token).Json(), nlohmann::json({{"coins", 120}}));
    const auto busy = restored.Call("GET", "/db/users/" + std::to_string(id) + "/busy.json", {}, token);
    if (busy.Json().is_object()) {
        EXPECT_EQ(busy.Json()["a"], busy.Json()["b"]) << "one write whole, never half of it";
    }
    EXPECT_EQ(restored.Register().first, id + 1) << "the player counter came along";

    // PostgreSQL has its own tool for this.
    ServicesProgram postgres({"--database", "postgresql://nobody@127.0.0.1:1/none", "--backup",
                              (folder.Path() / "pg").string()});
    EXPECT_EQ(postgres.Wait(), 2);
}

}  // namespace
}  // namespace servicestest
