#pragma once
// The tournaments' addresses:
//   POST /tournaments                      create one (the operator's admin token)
//   GET  /tournaments.json                 the running tournaments
//   GET  /tournaments/<id>                 the leaderboard page (/tournaments/current: the
//   GET  /tournaments/<id>.json            running one) and its JSON form
//   POST /tournaments/<id>/entries         enter with a player's token; answers the seeds
//   POST /tournaments/<id>/reports         a final score with its match record, verified by
//                                          replaying the record before anything is stored
#include <httplib.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "services/ReportQueue.h"
#include "services/Tournaments.h"

namespace services {

// A record far longer than any match is no record of one.
inline constexpr size_t kMaxRecordBytes = 160 * 1024;

class TournamentEndpoints {
public:
    // `playerOf` gives the player of a token (none for an unknown one); `nameOf` the name a
    // player goes by.
    TournamentEndpoints(Tournaments& tournaments, ReportQueue& queue,
                        std::function<std::optional<int64_t>(const std::string&)> playerOf,
                        std::function<std::string(int64_t)> nameOf);
    void Add(httplib::Server& server);

private:
    void Create(const httplib::Request& req, httplib::Response& res);
    void Board(const std::string& id, bool json, httplib::Response& res);
    void Enter(const std::string& id, const httplib::Request& req, httplib::Response& res);
    void Report(const std::string& id, const httplib::Request& req, httplib::Response& res);
    // The player of the request's bearer token; throws a 401 refusal without one.
    int64_t Player(const httplib::Request& req);

    Tournaments& tournaments_;
    ReportQueue& queue_;
    std::function<std::optional<int64_t>(const std::string&)> playerOf_;
    std::function<std::string(int64_t)> nameOf_;
    std::mutex verifyingMutex_;
    std::set<int64_t> verifying_;  // entries whose report is being replayed
};

}  // namespace services
