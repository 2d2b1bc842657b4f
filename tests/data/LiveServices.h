#pragma once
// Our real services on 127.0.0.1 for the game's online tests, with a game session pointed at
// them: no stand-in answers anything here.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/HeadlessSession.h"
#include "data/Http.h"
#include "services/Server.h"
#include "tests/harness/Harness.h"
#include "tests/harness/ScopedEnv.h"

namespace testnet {

class LiveServices {
public:
    // Port 0 picks a free one; a fixed port lets a test stop and restart the same address.
    // `date` (YYYY-MM-DD) pins the services' day; no name may be one of `refusedNameWords`.
    explicit LiveServices(int port = 0, std::optional<std::string> date = std::nullopt,
                          std::vector<std::string> refusedNameWords = {});
    ~LiveServices();

    void Start();
    void Stop();
    bool running() const { return server_ != nullptr; }
    int port() const { return port_; }
    // The services' data folder (its file store is the "files" folder in it).
    const std::string& folder() const { return folder_.path(); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The stored value at a database path, read as its owner (token) would.
    nlohmann::json Read(const std::string& path, const std::string& token = "",
                        bool shallow = false) const;
    // Stores a JSON value at a database path as its owner; true when the services took it.
    bool Write(const std::string& path, const nlohmann::json& value,
               const std::string& token) const;

private:
    harness::TempFolder folder_;
    int port_;
    std::optional<std::string> date_;
    std::vector<std::string> refusedNameWords_;
    std::unique_ptr<services::Server> server_;
};

// One device: a data folder and, while it runs, a game session on the services.
class Device {
public:
    explicit Device(const LiveServices& services);
    ~Device();

    // Starts the game (menu, then a match: the game scene with its splash). With
    // `noTournament` the match enters no tournament, as the daily challenge's from the home.
    app::HeadlessSession& Open(bool landscape = false, bool noTournament = false);
    void Close();
    app::HeadlessSession& session() { return *session_; }
    const std::string& folder() const { return folder_.path(); }
    // Runs frames (a millisecond of wall time apart) until the condition holds or the wall
    // time is up.
    bool FramesUntil(const std::function<bool()>& condition,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));
    // A line of the parameter file, as stored.
    std::string Param(int line) const;

private:
    harness::TempFolder folder_;
    harness::ScopedEnv address_;
    std::unique_ptr<app::HeadlessSession> session_;
};

}  // namespace testnet
