#include "tournament/ServicesTournament.h"

#include <charconv>

#include "engine/Base64.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "data/Addresses.h"
#include "data/Network.h"
#include "data/Outbox.h"
#include "data/Transport.h"
#include "data/GameData.h"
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

std::string ErrorOf(const online::HttpResponse& response) {
    const Json body = Json::parse(response.body, nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_string())
        return body["error"].get<std::string>();
    return "status " + std::to_string(response.status);
}

}  // namespace

struct ServicesTournament::Shared {
    mutable std::mutex mutex;  // guards everything below: the workers write, the frame reads
    StandingView view;
    std::string reportPath;  // the outbox path of the report we wait for
    bool waiting = false;
    std::optional<int64_t> player;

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
                    row.you = player && s.value("player", int64_t{-1}) == *player;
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

engine::Routine ServicesTournament::Enter(std::shared_ptr<MatchReceiver> receiver,
                                          engine::Ref<engine::GameObject> cover) {
    co_await Network::EnsurePlayer(player_);
    const std::string token = online::credentials::Token();
    if (token.empty() || !*player_) {
        Refuse(cover, "This device has no player on the tournament services yet.");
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
        Refuse(cover, "The tournament services cannot be reached (" + response.error + ").");
        co_return;
    }
    if (response.status != 200) {
        Refuse(cover, ErrorOf(response));
        co_return;
    }
    const Json answer = Json::parse(response.body, nullptr, false);
    const std::optional<uint64_t> seed = Seed(answer, "seed"),
                                  engineSeed = Seed(answer, "engineSeed");
    if (!answer.is_object() || !seed || !engineSeed || !answer.contains("entry") ||
        !answer["entry"].is_number_integer() || !answer.contains("id") ||
        !answer["id"].is_string()) {
        Refuse(cover, "The tournament services gave an entry this game cannot read.");
        co_return;
    }
    MatchInfo info;
    info.matchId = answer["entry"].get<int64_t>();
    info.seed = *seed;
    info.engineSeed = *engineSeed;
    info.tournament = answer["id"].get<std::string>();
    match_ = info;
    random_ = SharedRandom::Seeded(info.seed);
    {
        std::lock_guard lock(shared_->mutex);
        shared_->player = *player_;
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

void ServicesTournament::Refuse(engine::Ref<engine::GameObject> cover, const std::string& reason) {
    refusal_ = reason;
    engine::Log::Warning("Tournament: cannot enter " + config_.tournament + ": " + reason +
                         "; a practice match follows");
    TournamentScreens::ShowEntryRefused(cover.get(), reason);
    // The cover stays up long enough to be read, then gives way to the practice match's own.
    engine::tween::DelayedCall(config_.refusalSeconds, [this, cover] {
        if (cover) engine::GameObject::Destroy(cover.get());
        {
            std::lock_guard lock(shared_->mutex);
            entering_ = false;
        }
        practising_ = true;
        practice_.Launch(receiver_);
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
            });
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
        out["refused"] = refusal_;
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
