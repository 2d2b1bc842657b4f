#pragma once
// The tournaments of our services, behind the same seams as the local tournament. Launching
// enters the tournament with the player's token (registering the player first when this device
// has none) and seeds the match from what the services answer, the same for every entrant; the
// report goes through the outbox with the match's record, so an honest score is not lost when
// the network drops, and the results screen shows the verdict, the player's rank and the board.
// When the player cannot enter (offline, no player yet, every running tournament played) the
// cover says why and a practice match follows on the local tournament, kept on this device.
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "tournament/Tournament.h"
#include "platform/TournamentPlatform.h"
#include "tournament/TournamentRandom.h"
#include "tournament/TournamentScreens.h"

namespace platform {

struct ServicesTournamentConfig {
    // The data folder whose outbox carries the report.
    std::string dataFolder;
    // The tournament to enter; "current" is the running one the player has not played yet.
    std::string tournament = "current";
    bool exitAfterReport = true;
    float coverSeconds = 0;
};

class ServicesTournament : public TournamentPlatform {
public:
    explicit ServicesTournament(ServicesTournamentConfig config);
    ~ServicesTournament() override;

    void Launch(std::shared_ptr<MatchReceiver> receiver) override;
    void LaunchPractice(std::shared_ptr<MatchReceiver> receiver) override;
    int Range(int min, int max) override;
    void ReportFinalScore(int32_t finalScore) override;
    void Exit() override;
    bool Busy() const override;

    const std::optional<MatchInfo>& currentMatch() const { return match_; }
    // What became of the match so far, for the run's summary: the tournament, the entry, and
    // the verdict with its rank or reason.
    nlohmann::json Summary() const;
    // What the player is told when the services refuse an entry with `error`, at `now`.
    static TournamentScreens::EntryRefusal RefusalWords(const std::string& error, std::time_t now);

private:
    struct Shared;  // the report's fate, written by the outbox's thread
    engine::Routine Enter(std::shared_ptr<MatchReceiver> receiver,
                          engine::Ref<engine::GameObject> cover);
    void Refuse(engine::Ref<engine::GameObject> cover,
                const TournamentScreens::EntryRefusal& refusal);

    ServicesTournamentConfig config_;
    Tournament practice_;
    bool practising_ = false;
    std::shared_ptr<std::optional<int64_t>> player_;
    std::shared_ptr<Shared> shared_;
    SharedRandom random_;
    std::shared_ptr<MatchReceiver> receiver_;
    std::optional<MatchInfo> match_;
    std::string refusal_;  // why the last entry failed
    bool entering_ = false;
    bool exitPosted_ = false;
    engine::Ref<engine::GameObject> results_;
};

}  // namespace platform
