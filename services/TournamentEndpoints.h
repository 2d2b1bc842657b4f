#pragma once
// The tournaments' addresses:
//   POST /tournaments                      create one (the operator's admin token)
//   GET  /tournaments.json                 the running tournaments
//   GET  /tournaments/<id>                 the leaderboard page (/tournaments/current: the
//   GET  /tournaments/<id>.json            running one) and its JSON form
//   POST /tournaments/<id>/entries         enter with a player's token; answers the seeds and
//                                          the entry's ticket (its id and one-time secret)
//   POST /tournaments/<id>/reports         a final score with its match record, sealed for the
//                                          player's entry and verified by replaying it before
//                                          anything is stored; a record counts once
//   GET  /tournaments/<id>/records/<player>            the record of the player's accepted
//   GET  /tournaments/<id>/records/<player>/video.mp4  match, and a video of it
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "services/Http.h"
#include "services/MatchVideos.h"
#include "services/ReportQueue.h"
#include "services/Tournaments.h"

namespace services {

// A record far longer than any match is no record of one.
inline constexpr size_t kMaxRecordBytes = 160 * 1024;

class TournamentEndpoints {
public:
    // `playerOf` gives the player of a token (none for an unknown one); `nameOf` the name a
    // player goes by; `videos` makes the videos of kept records (none: no videos).
    TournamentEndpoints(Tournaments& tournaments, ReportQueue& queue,
                        std::function<std::optional<int64_t>(const std::string&)> playerOf,
                        std::function<std::string(int64_t)> nameOf,
                        MatchVideos* videos = nullptr);
    void Add(HttpRouter& router);
    // Called with "entries" or "reports" and the player before one is taken on; throws a 429
    // TournamentRefusal (Retry-After set) when the player is over the limit.
    using Limit = std::function<void(const char* what, int64_t player, HttpResponse& res)>;
    void SetLimit(Limit limit) { limit_ = std::move(limit); }

private:
    void Create(const HttpRequest& req, HttpResponse& res);
    void Board(const std::string& id, bool json, const HttpRequest& req, HttpResponse& res);
    void Enter(const std::string& id, const HttpRequest& req, HttpResponse& res);
    void Report(const std::string& id, const HttpRequest& req, HttpResponse& res);
    void Video(const std::string& id, const std::string& player, const HttpRequest& req,
               HttpResponse& res);
    // The bytes of the player's accepted record; throws a 404 refusal without one.
    // Whether the asker may watch the tournament's matches: anyone once it has ended; while it
    // runs, only a player (by token) who has reported in it.
    bool MayWatch(const TournamentRow& t, const HttpRequest& req);
    std::string KeptRecord(const std::string& id, const std::string& player,
                           const HttpRequest& req);
    // The player of the request's bearer token; throws a 401 refusal without one.
    int64_t Player(const HttpRequest& req);

    Tournaments& tournaments_;
    ReportQueue& queue_;
    std::function<std::optional<int64_t>(const std::string&)> playerOf_;
    std::function<std::string(int64_t)> nameOf_;
    MatchVideos* videos_;
    Limit limit_;
    // Answers an entry's stored result: the verdict again for the very record it was proven
    // by (a resend), 409 for any other.
    void AnswerStored(const TournamentRow& t, const EntryRow& entry, int32_t score,
                      const std::string& record, HttpResponse& res);

    // The reports being replayed, by entry: a resend of the same one waits for its verdict
    // instead of being replayed twice. Shared with the queue's workers, which decide them.
    struct Decision {
        VerifyResult verdict;
        std::string storageError;  // the verdict was an acceptance that could not be stored
    };
    struct Pending {
        int32_t score = 0;
        std::string record;
        std::shared_future<Decision> decision;
    };
    struct PendingReports {
        std::mutex mutex;
        std::map<int64_t, Pending> byEntry;
    };
    std::shared_ptr<PendingReports> pending_ = std::make_shared<PendingReports>();
};

}  // namespace services
