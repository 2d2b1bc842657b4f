#include "services/TournamentEndpoints.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <limits>

#include "engine/Base64.h"
#include "services/ByteRanges.h"
#include "services/HttpReplies.h"
#include "services/Leaderboard.h"

namespace services {
namespace {

using Json = nlohmann::json;

constexpr int kRetryAfterSeconds = 2;
// A video takes seconds to make.
constexpr int kVideoRetrySeconds = 10;
// The standings a report's answer carries, for the game's results screen.
constexpr int64_t kPlacesInAnswer = 10;
// The tournaments a page links to.
constexpr int64_t kTournamentsListed = 12;

std::optional<std::string> BearerToken(const HttpRequest& req) {
    const std::string header = req.get_header_value("Authorization");
    if (header.empty()) return std::nullopt;
    constexpr std::string_view kBearer = "Bearer ";
    if (header.compare(0, kBearer.size(), kBearer) != 0) return std::string();
    return header.substr(kBearer.size());
}

// Leaves the seeds out, since the public list is built from this; Enter adds them for a player who
// got in.
Json Described(const TournamentRow& t) {
    return {{"id", t.id},
            {"startsAt", UtcText(t.startsAt)},
            {"endsAt", UtcText(t.endsAt)},
            {"maxSeconds", t.maxSeconds}};
}

// The bytes that proved one entry's result prove no other.
TournamentRefusal AcceptedAlready(int64_t entry) {
    return {409, "this match record has been accepted already (entry " + std::to_string(entry) +
                     "); a record counts once"};
}

std::optional<int32_t> Int32(const Json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number_integer()) return std::nullopt;
    // Read as 64 bits so that 2147483648 is seen to be out of range instead of wrapping to
    // -2147483648.
    const int64_t v = it->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(v);
}

// Every answer runs through here: refusals and bad requests become their status.
template <class Work>
void Guarded(HttpResponse& res, Work work) {
    try {
        work();
    } catch (const TournamentRefusal& r) {
        Fail(res, r.status, r.reason);
    } catch (const BadRequest& e) {
        Fail(res, e.status(), e.what());
    } catch (const std::exception& e) {
        StorageFailed(res, e.what());
    }
}

}  // namespace

TournamentEndpoints::TournamentEndpoints(
    Tournaments& tournaments, ReportQueue& queue,
    std::function<std::optional<int64_t>(const std::string&)> playerOf,
    std::function<std::string(int64_t)> nameOf, MatchVideos* videos)
    : tournaments_(tournaments),
      queue_(queue),
      playerOf_(std::move(playerOf)),
      nameOf_(std::move(nameOf)),
      videos_(videos) {}

void TournamentEndpoints::Add(HttpRouter& s) {
    s.Post("/tournaments", [this](const HttpRequest& req, HttpResponse& res) {
        Guarded(res, [&] { Create(req, res); });
    });
    s.Get("/tournaments.json", [this](const HttpRequest&, HttpResponse& res) {
        Guarded(res, [&] {
            Json running = Json::array();
            for (const TournamentRow& t : tournaments_.Running()) running.push_back(Described(t));
            Reply(res, 200, Json{{"running", running}});
        });
    });
    s.Get(R"(/tournaments/([a-z0-9-]{1,48})\.json)",
          [this](const HttpRequest& req, HttpResponse& res) {
              Guarded(res, [&] { Board(req.matches[1], true, req, res); });
          });
    s.Get(R"(/tournaments/([a-z0-9-]{1,48}))",
          [this](const HttpRequest& req, HttpResponse& res) {
              Guarded(res, [&] { Board(req.matches[1], false, req, res); });
          });
    s.Post(R"(/tournaments/([a-z0-9-]{1,48})/entries)",
           [this](const HttpRequest& req, HttpResponse& res) {
               Guarded(res, [&] { Enter(req.matches[1], req, res); });
           });
    s.Post(R"(/tournaments/([a-z0-9-]{1,48})/reports)",
           [this](const HttpRequest& req, HttpResponse& res) {
               Guarded(res, [&] { Report(req.matches[1], req, res); });
           });
    s.Get(R"(/tournaments/([a-z0-9-]{1,48})/records/([0-9]{1,18}))",
          [this](const HttpRequest& req, HttpResponse& res) {
              Guarded(res, [&] {
                  res.set_content(KeptRecord(req.matches[1], req.matches[2], req),
                                  "application/octet-stream");
              });
          });
    s.Get(R"(/tournaments/([a-z0-9-]{1,48})/records/([0-9]{1,18})/video\.mp4)",
          [this](const HttpRequest& req, HttpResponse& res) {
              Guarded(res, [&] { Video(req.matches[1], req.matches[2], req, res); });
          });
}

bool TournamentEndpoints::MayWatch(const TournamentRow& t, const HttpRequest& req) {
    // Every entrant plays the same deal: while it runs, a match shows the cards to come.
    if (NowMs() >= t.endsAt) return true;
    const std::optional<std::string> token = BearerToken(req);
    const std::optional<int64_t> viewer =
        token && !token->empty() ? playerOf_(*token) : std::nullopt;
    if (!viewer) return false;
    const std::optional<EntryRow> entry = tournaments_.EntryOf(t.id, *viewer);
    return entry && entry->score;
}

std::string TournamentEndpoints::KeptRecord(const std::string& id, const std::string& player,
                                            const HttpRequest& req) {
    const std::optional<TournamentRow> t = tournaments_.Find(id);
    if (!t) throw TournamentRefusal{404, "no tournament " + id};
    if (!MayWatch(*t, req))
        throw TournamentRefusal{403, "a match of a running tournament can be watched by those "
                                     "who have played it, and by everyone once it has ended"};
    const std::optional<EntryRow> entry = tournaments_.EntryOf(id, std::stoll(player));
    std::optional<std::string> record;
    if (entry && entry->score) record = tournaments_.ResultRecord(entry->id);
    if (!record || record->empty())
        throw TournamentRefusal{404, "no accepted match of player " + player + " in " + id};
    return *record;
}

void TournamentEndpoints::Video(const std::string& id, const std::string& player,
                                const HttpRequest& req, HttpResponse& res) {
    const std::string record = KeptRecord(id, player, req);
    if (!videos_) throw TournamentRefusal{404, "these services make no videos"};
    const MatchVideos::Made made = videos_->Make(id, std::stoll(player), record);
    if (made.kind == MatchVideos::Made::Kind::Busy) {
        res.set_header("Retry-After", std::to_string(kVideoRetrySeconds));
        throw TournamentRefusal{503, "another match's video is being made; try again shortly"};
    }
    std::ifstream in;
    if (made.kind == MatchVideos::Made::Kind::Ready) in.open(made.file, std::ios::binary);
    if (!in) throw TournamentRefusal{500, "the video of this match could not be made"};
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // An accepted match never changes, nor does its video.
    res.set_header("Cache-Control", "public, max-age=86400");
    ServeBytes(req, res, std::move(bytes), "video/mp4");
}

int64_t TournamentEndpoints::Player(const HttpRequest& req) {
    const std::optional<std::string> token = BearerToken(req);
    if (!token) throw TournamentRefusal{401, "this needs the player's token"};
    const std::optional<int64_t> player = token->empty() ? std::nullopt : playerOf_(*token);
    if (!player) throw TournamentRefusal{401, "unknown token"};
    return *player;
}

void TournamentEndpoints::Create(const HttpRequest& req, HttpResponse& res) {
    const std::optional<std::string> token = BearerToken(req);
    if (!token || !tournaments_.IsAdmin(*token))
        throw TournamentRefusal{403, "creating a tournament takes the operator's admin token"};
    const Json body = ParseBody(req.body);
    if (!body.is_object()) throw BadRequest("a tournament is a JSON object");
    auto text = [&](const char* key) {
        const auto it = body.find(key);
        if (it == body.end() || !it->is_string())
            throw BadRequest(std::string(key) + " is a string");
        return it->get<std::string>();
    };
    const std::string id = text("id");
    const std::optional<int64_t> starts = ParseUtc(text("startsAt"));
    const std::optional<int64_t> ends = ParseUtc(text("endsAt"));
    if (!starts || !ends) throw BadRequest("times are UTC, as 2026-12-23T18:00:00Z");
    int32_t maxSeconds = tournaments_.settings().maxSeconds;
    if (body.contains("maxSeconds")) {
        const std::optional<int32_t> given = Int32(body, "maxSeconds");
        if (!given) throw BadRequest("maxSeconds is a whole number of seconds");
        maxSeconds = *given;
    }
    const TournamentRow t = tournaments_.Create(id, *starts, *ends, maxSeconds);
    Reply(res, 201, Described(t));
}

void TournamentEndpoints::Board(const std::string& id, bool json, const HttpRequest& req,
                                HttpResponse& res) {
    // "current" is whichever tournament runs when it is asked, never the one it once was: a
    // page kept open on it moves on to the next round.
    std::optional<TournamentRow> t;
    if (id == "current") {
        const std::vector<TournamentRow> running = tournaments_.Running();
        if (!running.empty()) t = running.front();
    } else {
        t = tournaments_.Find(id);
    }
    if (!t) throw TournamentRefusal{404, id == "current" ? "no tournament is running"
                                                         : "no tournament " + id};
    // Who is looking: the holder of a token, or the player a page opened from the game names
    // (identifiers are public on the board; a token never goes into an address).
    std::optional<int64_t> viewer;
    if (BearerToken(req)) {
        viewer = Player(req);
    } else if (req.has_param("player")) {
        const std::string text = req.get_param_value("player");
        int64_t n = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec != std::errc() || end != text.data() + text.size() || n < 0)
            throw BadRequest("player is a player's number");
        viewer = n;
    }
    Json board =
        LeaderboardJson(*t, *tournaments_.BoardStandings(t->id, kLeaderboardPlaces), NowMs());
    if (!MayWatch(*t, req))
        for (Json& row : board["standings"]) row["watch"] = false;
    res.set_header("Cache-Control", "no-store");
    if (viewer) {
        // The viewer's own row, wherever it stands; null while they have no entry. Its rank is
        // counted as the report's answer counts it.
        Json you = nullptr;
        if (const auto entry = tournaments_.EntryOf(t->id, *viewer)) {
            you = {{"player", *viewer}, {"name", entry->name}, {"rank", nullptr},
                   {"score", nullptr}};
            if (entry->score) {
                you["rank"] = tournaments_.BoardRank(t->id, *entry->score);
                you["score"] = *entry->score;
                you["reportedAt"] = UtcText(entry->reportedAt);
            }
        }
        board["you"] = you;
    }
    if (json) return Reply(res, 200, board);
    // The page runs only its own script and talks only to us.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; "
                   "connect-src 'self'");
    const PageView view{id, viewer, tournaments_.Recent(kTournamentsListed), NowMs()};
    res.set_content(LeaderboardPage(board, view), "text/html; charset=utf-8");
}

void TournamentEndpoints::Enter(const std::string& id, const HttpRequest& req,
                                HttpResponse& res) {
    const int64_t player = Player(req);
    if (limit_) limit_("entries", player, res);
    const Tournaments::Entered entered = tournaments_.Enter(id, player, nameOf_(player));
    Json answer = Described(entered.tournament);
    answer["entry"] = entered.entry;
    answer["player"] = player;
    // As text: a 64-bit seed is more than many JSON readers keep exactly.
    answer["seed"] = std::to_string(entered.tournament.seed);
    answer["engineSeed"] = std::to_string(entered.tournament.engineSeed);
    // The score to beat, shown while the match is played and judged.
    const std::optional<int32_t> best = tournaments_.BestOf(player);
    answer["best"] = best ? Json(*best) : Json(nullptr);
    // The entry's ticket, told this once: the game seals the match's record with it.
    answer["secret"] = tournaments_.EntrySecret(entered.tournament.id, player, entered.entry);
    Reply(res, 200, answer);
}

void TournamentEndpoints::Report(const std::string& id, const HttpRequest& req,
                                 HttpResponse& res) {
    const int64_t player = Player(req);
    const Json body = ParseBody(req.body);
    if (!body.is_object()) throw BadRequest("malformed report: not a JSON object");
    const std::optional<int32_t> score = Int32(body, "score");
    if (!score) throw BadRequest("malformed report: score is a 32-bit whole number");
    const auto record64 = body.find("record");
    if (record64 == body.end() || !record64->is_string())
        throw BadRequest("malformed report: record is a base64 string");
    if (record64->get_ref<const std::string&>().size() > (kMaxRecordBytes + 2) / 3 * 4)
        throw BadRequest("malformed report: the record is longer than " +
                         std::to_string(kMaxRecordBytes) + " bytes");
    std::optional<std::string> record = engine::DecodeBase64(record64->get<std::string>());
    if (!record) throw BadRequest("malformed report: the record is not base64");
    if (const auto named = body.find("player"); named != body.end()) {
        if (!named->is_number_integer() || named->get<int64_t>() != player)
            throw TournamentRefusal{403, "this report is for another player than the token's"};
    }
    const std::optional<TournamentRow> t = tournaments_.Find(id);
    if (!t) throw TournamentRefusal{404, "no tournament " + id};
    const std::optional<EntryRow> entry = tournaments_.EntryOf(id, player);
    if (!entry)
        throw TournamentRefusal{403, "player " + std::to_string(player) +
                                         " has not entered tournament " + id};
    if (entry->score) return AnswerStored(*t, *entry, *score, *record, res);
    const int64_t deadline = entry->enteredAt + int64_t{t->maxSeconds} * 1000 +
                             std::chrono::duration_cast<std::chrono::milliseconds>(
                                 tournaments_.settings().reportGrace)
                                 .count();
    if (NowMs() > deadline)
        throw TournamentRefusal{403, "the report came after its deadline " + UtcText(deadline)};
    if (limit_) limit_("reports", player, res);
    // The board shows the name the player goes by now: one chosen during the match counts.
    tournaments_.Rename(*entry, nameOf_(player));

    // A record counts once, anywhere.
    if (const std::optional<int64_t> proven = tournaments_.EntryOfRecord(*record))
        throw AcceptedAlready(*proven);

    std::shared_future<Decision> decision;
    {
        std::lock_guard lock(pending_->mutex);
        if (const auto it = pending_->byEntry.find(entry->id); it != pending_->byEntry.end()) {
            // The sender again, its first answer lost or too slow: the one verdict for both.
            if (it->second.score != *score || it->second.record != *record)
                throw TournamentRefusal{409, "a report of this entry is being verified"};
            decision = it->second.decision;
        } else {
            auto promise = std::make_shared<std::promise<Decision>>();
            decision = promise->get_future().share();
            // Decided on the worker, so an accepted score is stored even when its sender has
            // stopped waiting.
            auto decided = [pending = pending_, &tournaments = tournaments_, entry = entry->id,
                            score = *score, record = *record, promise](VerifyResult verdict) {
                Decision d{std::move(verdict), {}};
                if (d.verdict.kind == VerifyResult::Kind::Accepted) {
                    try {
                        tournaments.StoreResult(entry, score, record);
                    } catch (const std::exception& e) {
                        d.storageError = e.what();
                    }
                }
                {
                    // Decided before anybody hears of it: a report that comes after the verdict
                    // is judged on the stored result, never taken for a replay still running.
                    std::lock_guard erasing(pending->mutex);
                    pending->byEntry.erase(entry);
                }
                promise->set_value(std::move(d));
            };
            const ReportQueue::Queued queued = queue_.Submit(
                {t->id, t->seed, t->engineSeed, t->maxSeconds, player, *score, *record, entry->id,
                 tournaments_.EntrySecret(t->id, player, entry->id)},
                std::move(decided));
            if (queued == ReportQueue::Queued::PlayerFull) {
                res.set_header("Retry-After", std::to_string(kRetryAfterSeconds));
                throw TournamentRefusal{429, "player " + std::to_string(player) +
                                                 " has too many reports being verified"};
            }
            if (queued == ReportQueue::Queued::Full) {
                res.set_header("Retry-After", std::to_string(kRetryAfterSeconds));
                throw TournamentRefusal{
                    503, "the services are verifying many reports; try again later"};
            }
            pending_->byEntry[entry->id] = Pending{*score, *record, decision};
        }
    }
    if (decision.wait_for(tournaments_.settings().reportWait) != std::future_status::ready) {
        res.set_header("Retry-After", std::to_string(kRetryAfterSeconds));
        throw TournamentRefusal{503, "the services are verifying many reports; try again later"};
    }
    const Decision& d = decision.get();
    switch (d.verdict.kind) {
        case VerifyResult::Kind::Malformed:
            throw TournamentRefusal{400, "malformed record: " + d.verdict.reason};
        case VerifyResult::Kind::Refused:
            throw TournamentRefusal{422, "refused: " + d.verdict.reason};
        case VerifyResult::Kind::Unavailable:
            res.set_header("Retry-After", std::to_string(kRetryAfterSeconds));
            throw TournamentRefusal{503, "the services cannot replay matches just now (" +
                                             d.verdict.reason + "); try again later"};
        case VerifyResult::Kind::Accepted:
            break;
    }
    if (!d.storageError.empty()) return StorageFailed(res, d.storageError);
    const std::optional<EntryRow> stored = tournaments_.EntryOf(id, player);
    if (!stored || !stored->score) {
        // Another entry's report of the same bytes was stored first.
        if (const std::optional<int64_t> proven = tournaments_.EntryOfRecord(*record);
            proven && *proven != entry->id)
            throw AcceptedAlready(*proven);
        return StorageFailed(res, "the accepted result is not stored");
    }
    AnswerStored(*t, *stored, *score, *record, res);
}

void TournamentEndpoints::AnswerStored(const TournamentRow& t, const EntryRow& entry,
                                       int32_t score, const std::string& record,
                                       HttpResponse& res) {
    if (*entry.score != score || tournaments_.ResultRecord(entry.id) != record) {
        // Carries the standing score, so a sender whose first answer was lost can tell.
        return Fail(res, 409, "this entry's score has already been reported",
                    {{"reported", *entry.score}});
    }
    const Json board =
        LeaderboardJson(t, tournaments_.Standings(t.id, kPlacesInAnswer), NowMs());
    Reply(res, 200,
          Json{{"accepted", true},
               {"tournament", t.id},
               {"score", score},
               {"rank", tournaments_.RankOf(t.id, score)},
               {"entrants", board["entrants"]},
               {"secondsLeft", board["secondsLeft"]},
               {"standings", board["standings"]}});
}

}  // namespace services
