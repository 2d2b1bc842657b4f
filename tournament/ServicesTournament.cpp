#include "tournament/ServicesTournament.h"

#include <charconv>
#include <ctime>
#include <iomanip>
#include <optional>
#include <sstream>

#include "engine/Base64.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "data/Addresses.h"
#include "data/Network.h"
#include "data/Outbox.h"
#include "data/PlayerName.h"
#include "data/Transport.h"
#include "data/GameData.h"
#include "platform/MatchWatching.h"
#include "platform/ScoreReport.h"

namespace platform {
namespace {

using Json = nlohmann::json;

// Runs the entry's routine on the cover, so it ends with the cover.
class EntryWork : public engine::ComponentOf<EntryWork> {};

std::optional<uint64_t> Seed(const Json& answer, const char* key) {
    if (!answer.contains(key) || !answer[key].is_string()) return std::nullopt;
    const std::string& text = answer[key].get_ref<const std::string&>();
    uint64_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

// "2027-01-04T23:15:00Z" (fractions aside) as a time, if it is one.
std::optional<std::time_t> UtcTime(const std::string& iso) {
    std::tm utc{};
    std::istringstream in(iso);
    in >> std::get_time(&utc, "%Y-%m-%dT%H:%M:%S");
    if (in.fail()) return std::nullopt;
    return timegm(&utc);
}

// When the next round starts, as a player reads it: soon in minutes, later by the local clock.
std::string NextRoundStarts(std::time_t starts, std::time_t now) {
    const std::time_t seconds = starts - now;
    if (seconds <= 60) return "The next one starts in a minute.";
    if (seconds < 3600) {
        const long minutes = static_cast<long>((seconds + 59) / 60);
        return "The next one starts in " + std::to_string(minutes) + " min.";
    }
    std::tm local{};
    char text[16];
    if (!localtime_r(&starts, &local) || !std::strftime(text, sizeof text, "%H:%M", &local))
        return "The next one starts later today.";
    return std::string("The next one starts at ") + text + ".";
}

std::string ErrorOf(const online::HttpResponse& response) {
    const Json body = Json::parse(response.body, nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_string())
        return body["error"].get<std::string>();
    return "status " + std::to_string(response.status);
}

// Where the services keep a player's accepted match of a tournament; empty for an id that is
// not a plain one (only our own ids are made into an address).
std::string RecordAddress(const std::string& tournament, int64_t player) {
    if (tournament.empty() || tournament.size() > 48 || player < 0) return {};
    for (const char c : tournament)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return {};
    return online::addresses::ServicesRoot() + "/tournaments/" + tournament + "/records/" +
           std::to_string(player);
}

}  // namespace

TournamentScreens::EntryRefusal ServicesTournament::RefusalWords(const std::string& error,
                                                                 std::time_t now) {
    // The services say it for the log ("player 3 has played every running tournament; the next
    // one starts at 2027-01-04T23:15:00Z"); the player is told what it means for them.
    static constexpr std::string_view kPlayedAll = "has played every running tournament";
    static constexpr std::string_view kStartsAt = "starts at ";
    if (error.find(kPlayedAll) != std::string::npos) {
        const size_t at = error.rfind(kStartsAt);
        const std::optional<std::time_t> starts =
            at == std::string::npos ? std::nullopt : UtcTime(error.substr(at + kStartsAt.size()));
        return {"You have played this round.",
                starts ? NextRoundStarts(*starts, now) : "A new one starts soon."};
    }
    if (error.find("has played tournament") != std::string::npos)
        return {"You have played this tournament.", "Each player plays it once."};
    return {"The tournament cannot be entered now.", error};
}

struct ServicesTournament::Shared {
    mutable std::mutex mutex;  // guards everything below: the workers write, the frame reads
    StandingView view;
    std::string reportPath;  // the outbox path of the report we wait for
    bool waiting = false;
    std::optional<int64_t> player;
    std::optional<int32_t> best;  // the player's best when they entered

    void Take(const online::outbox::Delivery& d) {
        std::lock_guard lock(mutex);
        if (!waiting || d.entry.path != reportPath) return;
        const Json body = Json::parse(d.body, nullptr, false);
        waiting = false;
        ++view.version;
        if (d.acknowledged && body.is_object() && body.value("accepted", false)) {
            view.verdict = StandingView::Verdict::Accepted;
            view.rank = body.value("rank", int64_t{0});
            view.entrants = body.value("entrants", int64_t{0});
            view.secondsLeft = body.value("secondsLeft", int64_t{0});
            view.rows.clear();
            if (body.contains("standings") && body["standings"].is_array())
                for (const Json& s : body["standings"]) {
                    if (!s.is_object()) continue;
                    StandingView::Row row;
                    row.rank = s.value("rank", int64_t{0});
                    row.name = s.value("name", std::string());
                    row.score = s.value("score", 0);
                    const int64_t who = s.value("player", int64_t{-1});
                    row.you = player && who == *player;
                    if (s.contains("watch") && s["watch"] == true && body.contains("tournament") &&
                        body["tournament"].is_string())
                        row.watch = RecordAddress(body["tournament"].get<std::string>(), who);
                    view.rows.push_back(std::move(row));
                }
            online::workerlog::Info("Tournament: the score " + std::to_string(view.score) +
                                    " of " + view.tournament + " is accepted, rank " +
                                    std::to_string(view.rank.value_or(0)) + " of " +
                                    std::to_string(view.entrants));
            return;
        }
        // Our own report again, after its first answer was lost on the way: it stands.
        if (d.status == 409 && body.is_object() && body.contains("reported") &&
            body["reported"] == view.score) {
            view.verdict = StandingView::Verdict::Accepted;
            online::workerlog::Info("Tournament: the score " + std::to_string(view.score) +
                                    " of " + view.tournament + " was accepted before");
            return;
        }
        view.verdict = StandingView::Verdict::Refused;
        view.reason = body.is_object() && body.contains("error") && body["error"].is_string()
                          ? body["error"].get<std::string>()
                          : "status " + std::to_string(d.status);
        online::workerlog::Warning("Tournament: the score " + std::to_string(view.score) +
                                   " of " + view.tournament + " is not accepted: " + view.reason);
    }
};

ServicesTournament::ServicesTournament(ServicesTournamentConfig config)
    : config_(std::move(config)),
      practice_(config_.dataFolder, [&] {
          TournamentConfig local;
          local.exitAfterReport = config_.exitAfterReport;
          local.coverSeconds = config_.coverSeconds;
          local.current = false;
          return local;
      }()),
      player_(std::make_shared<std::optional<int64_t>>()),
      shared_(std::make_shared<Shared>()),
      random_(SharedRandom::Seeded(0)) {
    online::outbox::SetDeliveryListener(
        [weak = std::weak_ptr<Shared>(shared_)](const online::outbox::Delivery& d) {
            if (auto shared = weak.lock()) shared->Take(d);
        });
    engine::Log::Info("Tournament: on our services (" + config_.tournament + ")");
}

ServicesTournament::~ServicesTournament() { online::outbox::SetDeliveryListener(nullptr); }

int ServicesTournament::Range(int min, int max) {
    return practising_ ? practice_.Range(min, max) : random_.Range(min, max);
}

bool ServicesTournament::Busy() const {
    std::lock_guard lock(shared_->mutex);
    return entering_ || shared_->waiting;
}

void ServicesTournament::Launch(std::shared_ptr<MatchReceiver> receiver) {
    if (!receiver) {
        engine::Log::Error("Tournament: a match was launched without a receiver; none begins");
        return;
    }
    if (entering_) return;
    practising_ = false;
    receiver_ = std::move(receiver);
    match_.reset();
    exitPosted_ = false;
    refusal_.clear();
    if (results_) engine::GameObject::Destroy(results_.get());
    results_.Reset();
    engine::GameObject* cover = TournamentScreens::ShowEntering(config_.tournament);
    entering_ = true;
    cover->AddComponent<EntryWork>()->StartRoutine(
        Enter(receiver_, engine::Ref<engine::GameObject>(cover)));
}

void ServicesTournament::LaunchPractice(std::shared_ptr<MatchReceiver> receiver) {
    if (entering_) return;
    practising_ = true;
    refusal_.clear();
    receiver_ = receiver;
    engine::Log::Info("Tournament: a practice match, entering nothing");
    practice_.Launch(std::move(receiver));
}

engine::Routine ServicesTournament::Enter(std::shared_ptr<MatchReceiver> receiver,
                                          engine::Ref<engine::GameObject> cover) {
    co_await Network::EnsurePlayer(player_);
    const std::string token = online::credentials::Token();
    if (token.empty() || !*player_) {
        Refuse(cover, {"The tournament is not open to this device yet.",
                       "It signs up once the services answer: try again in a moment."});
        co_return;
    }
    const std::string tournament = config_.tournament;
    std::shared_ptr<const online::Call> call = online::Transport::Send(
        [tournament, token] {
            online::HttpRequest request;
            request.method = "POST";
            const std::string root = online::addresses::ServicesRoot();
            request.url = root.empty() ? "" : root + "/tournaments/" + tournament + "/entries";
            request.headers.push_back("Authorization: Bearer " + token);
            request.limits.total = std::chrono::milliseconds(5000);
            return request;
        },
        online::Retry::AFewTimes);
    while (!call->Done()) co_await engine::NextFrame();
    const online::HttpResponse& response = call->response();
    if (!response.arrived) {
        engine::Log::Warning("Tournament: no answer: " + response.error);
        Refuse(cover, {"The tournament cannot be reached.", "Check the connection and try again."});
        co_return;
    }
    if (response.status != 200) {
        engine::Log::Warning("Tournament: refused: " + ErrorOf(response));
        Refuse(cover, RefusalWords(ErrorOf(response), std::time(nullptr)));
        co_return;
    }
    const Json answer = Json::parse(response.body, nullptr, false);
    const std::optional<uint64_t> seed = Seed(answer, "seed"),
                                  engineSeed = Seed(answer, "engineSeed");
    if (!answer.is_object() || !seed || !engineSeed || !answer.contains("entry") ||
        !answer["entry"].is_number_integer() || !answer.contains("id") ||
        !answer["id"].is_string()) {
        // The entry's secret stays out of the log.
        Json shown = answer;
        if (shown.is_object()) shown.erase("secret");
        engine::Log::Warning("Tournament: an entry this game cannot read: " +
                             (shown.is_discarded() ? response.body : shown.dump()));
        Refuse(cover, {"The tournament cannot be entered now.",
                       "Its answer could not be read."});
        co_return;
    }
    MatchInfo info;
    info.matchId = answer["entry"].get<int64_t>();
    info.seed = *seed;
    info.engineSeed = *engineSeed;
    info.tournament = answer["id"].get<std::string>();
    // The entry's ticket: its record is sealed with the secret, so it proves this entry alone.
    // Services from before tickets send none, and take the record unsealed.
    if (const auto secret = answer.find("secret");
        secret != answer.end() && secret->is_string() &&
        !secret->get_ref<const std::string&>().empty()) {
        info.entrySecret = secret->get<std::string>();
        info.player = **player_;
        practice_.store().KeepEntry({info.tournament, info.matchId, info.player, info.entrySecret});
    }
    match_ = info;
    random_ = SharedRandom::Seeded(info.seed);
    {
        std::lock_guard lock(shared_->mutex);
        shared_->player = *player_;
        shared_->best.reset();
        if (answer.contains("best") && answer["best"].is_number_integer())
            shared_->best = answer["best"].get<int32_t>();
        entering_ = false;
    }
    engine::Log::Info("Tournament: entered " + info.tournament + " (entry " +
                      std::to_string(info.matchId) + ")");
    if (config_.coverSeconds > 0) co_await engine::WaitSeconds(config_.coverSeconds);
    engine::Engine::Current().Post([receiver, info, cover] {
        receiver->OnMatchWillBegin(info);
        if (cover) engine::GameObject::Destroy(cover.get());
    });
}

void ServicesTournament::Refuse(engine::Ref<engine::GameObject> cover,
                                const TournamentScreens::EntryRefusal& refusal) {
    refusal_ = refusal.headline + " " + refusal.detail;
    engine::Log::Warning("Tournament: cannot enter " + config_.tournament + ": " + refusal_ +
                         " (practice or back)");
    {
        std::lock_guard lock(shared_->mutex);
        entering_ = false;
    }
    // The player chooses; nothing starts, and no clock runs, while they read.
    TournamentScreens::ShowEntryRefused(
        cover.get(), refusal,
        [this, cover] {
            if (cover) engine::GameObject::Destroy(cover.get());
            engine::Log::Info("Tournament: a practice match instead");
            practising_ = true;
            practice_.Launch(receiver_);
        },
        [this, cover] {
            engine::Log::Info("Tournament: back from the refused entry");
            if (cover) engine::GameObject::Destroy(cover.get());
            exitPosted_ = true;
            engine::Engine::Current().Post([receiver = receiver_] {
                if (receiver) receiver->OnPlatformWillExit();
            });
        });
}

void ServicesTournament::ReportFinalScore(int32_t finalScore) {
    if (practising_) {
        practice_.ReportScore(finalScore);
        return;
    }
    if (!match_) {
        engine::Log::Error("Tournament: a score of " + std::to_string(finalScore) +
                           " was reported with no match entered; it is not sent");
        return;
    }
    const std::string path = "/tournaments/" + match_->tournament + "/reports";
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->reportPath == path && shared_->view.tournament == match_->tournament) {
            engine::Log::Warning("Tournament: this match has been reported already");
            return;
        }
        shared_->reportPath = path;
        shared_->waiting = true;
        shared_->view = StandingView{};
        shared_->view.version = 1;
        shared_->view.tournament = match_->tournament;
        shared_->view.score = finalScore;
        shared_->view.best = shared_->best;
        if (*player_) shared_->view.name = online::KeptPlayerName(**player_);
    }
    Json report{{"score", finalScore}, {"record", engine::EncodeBase64(ReportedMatchRecord())}};
    if (*player_) report["player"] = **player_;
    online::outbox::Add(config_.dataFolder, {"POST", path, report.dump()});
    engine::Log::Info("Tournament: the score " + std::to_string(finalScore) + " of " +
                      match_->tournament + " is on its way");
    if (!results_ && !exitPosted_) {
        results_ = TournamentScreens::ShowStanding(
            [shared = shared_] {
                std::lock_guard lock(shared->mutex);
                return shared->view;
            },
            [] {
                if (TournamentPlatform::HasCurrent()) TournamentPlatform::Current().Exit();
            },
            CanWatchMatches() ? std::function<void(const std::string&)>(WatchMatch) : nullptr);
    }
    if (config_.exitAfterReport) Exit();
}

void ServicesTournament::Exit() {
    if (practising_) return practice_.Exit();
    if (!receiver_ || exitPosted_) return;
    exitPosted_ = true;
    engine::Engine::Current().Post([receiver = receiver_, results = results_] {
        receiver->OnPlatformWillExit();
        if (results) engine::GameObject::Destroy(results.get());
    });
    results_.Reset();
}

Json ServicesTournament::Summary() const {
    Json out{{"tournament", match_ ? match_->tournament : config_.tournament}};
    if (practising_) {
        out["practice"] = true;
        if (!refusal_.empty()) out["refused"] = refusal_;
        return out;
    }
    if (!match_) return out;
    out["entry"] = match_->matchId;
    std::lock_guard lock(shared_->mutex);
    if (shared_->view.version == 0) return out;
    const StandingView& v = shared_->view;
    out["score"] = v.score;
    switch (v.verdict) {
        case StandingView::Verdict::Verifying:
            out["verdict"] = "pending";
            break;
        case StandingView::Verdict::Accepted:
            out["verdict"] = "accepted";
            if (v.rank) out["rank"] = *v.rank;
            out["entrants"] = v.entrants;
            break;
        case StandingView::Verdict::Refused:
            out["verdict"] = "refused";
            out["reason"] = v.reason;
            break;
    }
    return out;
}

}  // namespace platform
