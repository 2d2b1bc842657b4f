#pragma once
// What every run of the game sets up on its backend: the lock on the data folder, the log file,
// the engine, the local tournament with the score report wired to it, and the two scenes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef __EMSCRIPTEN__
#include "app/EmbeddedServices.h"
#endif
#include "app/Options.h"
#include "data/Outbox.h"
#include "data/Transport.h"
#include "engine/Backend.h"
#include "engine/Engine.h"
#include "platform/DataFolder.h"
#include "replay/Recorder.h"
#include "tournament/ServicesTournament.h"
#include "tournament/Tournament.h"

namespace app {

// The game's backends behind the engine's and the request layer's seams: SDL paints pictures
// and letters, curl carries HTTP. Every run of the game installs them; so do tools and tests
// that paint or talk without a run.
void InstallBackends();

class GameRuntime {
public:
    // Throws platform::DataFolderInUse when another game holds the folder. With `logToFile`
    // the log also goes to "cardivo.log" in the folder. With `embeddedServices`, no services
    // address configured means our own services, started here; without it (sessions of bots,
    // scripts and tests) it means offline.
    GameRuntime(engine::Backend& backend, const Options& options, const std::string& dataFolder,
                bool logToFile = false, bool embeddedServices = false);
    ~GameRuntime();
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    engine::Engine& engine() { return *engine_; }
    platform::TournamentPlatform& tournament() { return *tournament_; }
    // The services' tournament when this run plays on our services, else none.
    platform::ServicesTournament* servicesTournament() { return servicesTournament_; }
    // Scores reported to the tournament in this run, in order.
    const std::vector<int32_t>& reported() const { return reported_; }
    void BootMenu();

private:
    platform::DataFolderLock lock_;  // first: nothing touches the folder before it is ours
    // The run owns the network's threads: the transport's workers and the outbox's sender.
    std::optional<online::TransportWorkers> transportWorkers_{std::in_place};
    std::optional<online::outbox::Sending> sending_{std::in_place};
    // Points the online addresses at --services-url, CARDIVO_SERVICES_URL, our own embedded
    // services or nowhere; true when the game has services.
    bool ChooseServices(const Options& options, const std::string& dataFolder,
                        bool embeddedDefault);

    std::unique_ptr<engine::Engine> engine_;
#ifdef __EMSCRIPTEN__
    bool pageServices_ = false;  // the page's origin serves the game
#else
    std::unique_ptr<EmbeddedServices> embedded_;
#endif
    std::unique_ptr<platform::TournamentPlatform> tournament_;
    platform::ServicesTournament* servicesTournament_ = nullptr;
    // Our services' tournaments take each report with its match's record (--match-record
    // brings a recorder of its own, which serves them as well).
    std::unique_ptr<replay::Recorder> recorder_;
    std::vector<int32_t> reported_;
};

}  // namespace app
