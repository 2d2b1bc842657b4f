#pragma once
// The services in one object: the tree database, players and tokens, the file store, the time
// endpoint and the reachability page, over HTTP on threads the server owns. The game embeds it; the
// cardivo-services program runs it alone.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/HttpServer.h"
#include "services/Limits.h"
#include "services/ReportVerifier.h"
#include "services/Tournaments.h"
#include "services/Tree.h"

namespace services {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0 picks a free port
    std::filesystem::path dataDir;
    std::string database;             // empty: the SQLite file in dataDir; or postgresql://...
    std::optional<std::string> date;  // YYYY-MM-DD: pins the services' day
    // The game program that records the tutorial video when the file store is asked for it
    // and has none, and the videos of accepted matches; empty: the store serves only what it
    // has, and there are no match videos.
    std::string tutorialRecorder;
    TournamentSettings tournaments;
    // Replays a report's match record; without one every report is refused.
    ReportVerifier verifier;
    size_t verifyWorkers = 0;  // 0: half the machine's cores, at least one
    size_t verifyQueue = 32;   // reports waiting for a replay at most
    RequestLimits limits;      // registrations, entries and reports a client may make
    HttpLimits http;           // deadlines, connection caps, request workers
    TreeLimits tree;           // the read bound and the players' quota
    std::filesystem::path webRoot;  // the game's browser build, served at /play/; empty: none
    // Words no player's name may be (compared without case, word by word and run together).
    std::vector<std::string> refusedNameWords;
    std::string accessLog;     // "": none; "-": standard error; or a file appended to
    // Where /metrics is served: port -1 on the services' own address, to loopback clients only;
    // otherwise on a listener of its own (port 0 picks a free one), and not on the main one.
    std::string metricsHost = "127.0.0.1";
    int metricsPort = -1;
};

class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Opens the storage, binds and starts serving on its own threads; returns the port. Throws
    // std::runtime_error on failure.
    int Start();
    // Stops accepting, finishes what is running, closes the storage. Safe to call twice.
    void Stop();
    // "http://127.0.0.1:PORT"
    std::string BaseUrl() const;
    // The metrics listener's port, when it has one (-1 otherwise).
    int MetricsPort() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace services
