#pragma once
// Running services for tests: a fresh store on SQLite or on a throw-away PostgreSQL cluster that
// this test process starts itself, and small HTTP helpers that talk to it over loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "services/Server.h"
#include "tests/harness/Harness.h"

namespace servicestest {

enum class Backend { Sqlite, Postgres };
std::string BackendName(const testing::TestParamInfo<Backend>& info);

// The harness's temporary folder, as a path.
class TempFolder : public harness::TempFolder {
public:
    std::filesystem::path Path() const { return path(); }
};

// One PostgreSQL cluster for the whole test process, stopped when the process ends. Returns
// none, with the reason in `whyNot`, where PostgreSQL cannot start on this machine.
class PostgresCluster {
public:
    static PostgresCluster* Shared(std::string& whyNot);
    // The address of a new, empty database.
    std::string NewDatabase();
    // Stops the cluster (fast: its connections are cut) and starts it again, for tests of a
    // database that goes away. Each test runs in a process of its own, so others do not see it.
    void Stop();
    bool Restart();
    ~PostgresCluster();

private:
    PostgresCluster() = default;
    bool Start(std::string& whyNot);
    std::filesystem::path dir_;
    int port_ = 0;
    int databases_ = 0;
    bool running_ = false;
    std::string as_;     // how commands run as the cluster's owner
    std::string start_;  // the command that starts it
};

struct Reply {
    int status = 0;  // 0: no answer
    std::string body;
    std::string contentType;
    std::string retryAfter;  // the Retry-After header, when there is one
    nlohmann::json Json() const;
};

// Services on a fresh store; `database` empty picks one for the backend.
class Services {
public:
    Services(Backend backend, std::optional<std::string> date = std::nullopt);
    // Fresh services whose options `adjust` changes before they start.
    Services(Backend backend, const std::function<void(services::ServerOptions&)>& adjust);
    // Another server on an existing store (same data folder or PostgreSQL address).
    Services(const std::filesystem::path& dataDir, const std::string& database,
             const std::function<void(services::ServerOptions&)>& adjust = {});
    // Empty when the backend cannot run here (then `whyNot` says why).
    bool Ok() const { return server_ != nullptr; }
    const std::string& WhyNot() const { return whyNot_; }

    std::filesystem::path DataDir() const { return dataDir_; }
    const std::string& Database() const { return database_; }
    int Port() const { return port_; }
    services::Server& Server() { return *server_; }

    Reply Call(const std::string& method, const std::string& target, const std::string& body = {},
               const std::string& token = {});
    // {"id", "token"} of a new player.
    std::pair<int64_t, std::string> Register();

private:
    void StartOn(services::ServerOptions options);
    std::unique_ptr<TempFolder> folder_;
    std::filesystem::path dataDir_;
    std::string database_;
    std::string whyNot_;
    std::unique_ptr<services::Server> server_;
    int port_ = 0;
};

// Fresh services for each test, on the backend of the test's parameter, with the day pinned to
// 7 March 2024. Skips, saying why, where the backend cannot run.
class ServicesTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        services_ = std::make_unique<Services>(GetParam(), "2024-03-07");
        if (!services_->Ok()) GTEST_SKIP() << "PostgreSQL cannot run here: " << services_->WhyNot();
    }
    Services& S() { return *services_; }
    std::unique_ptr<Services> services_;
};

#define SERVICES_ON_BOTH_STORES(Suite)                                                          \
    INSTANTIATE_TEST_SUITE_P(Store, Suite, testing::Values(Backend::Sqlite, Backend::Postgres), \
                             BackendName)

// Runs SQL on the services' store from a connection of the test's own, to change it from
// outside as another program would.
void OnStore(Services& s, const std::string& sql);

// Sends `request` as it stands (no client normalises it) and returns the answer; from the
// loopback address `source` when given (127.0.0.2: another client).
Reply RawRequest(int port, const std::string& request, const std::string& source = {});

}  // namespace servicestest
