#include "app/GameRuntime.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

#ifdef __EMSCRIPTEN__
#include "data/web/FetchHttp.h"
#include "engine/web/Browser.h"
#else
#include "data/curl/CurlHttp.h"
#endif
#include "engine/Lifetime.h"
#include "engine/sdl/SdlPainting.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "data/Addresses.h"
#include "screens/bonus/DailyBonus.h"
#include "data/NetworkTime.h"
#include "data/Outbox.h"
#include "data/ResourcesGame.h"
#include "data/Transport.h"
#include "data/GameData.h"
#include "platform/ScoreReport.h"
#include "tournament/TournamentRandom.h"
#include "kit/Technical.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"

namespace app {

namespace {
std::vector<int> ReadDraws(const std::string& path, const char* what) {
    std::string error;
    auto draws = platform::ReadScriptedDraws(path, error, what);
    if (!draws) throw std::invalid_argument(error);
    return *draws;
}

// The engine generator's stand-in for --engine-draws: the same bounds rules as the platform's.
std::function<int(int, int)> ScriptedEngineDraws(std::vector<int> values) {
    auto state = std::make_shared<std::pair<std::vector<int>, size_t>>(std::move(values), 0);
    return [state](int min, int max) {
        auto& [list, next] = *state;
        uint64_t number = next + 1;
        auto bounds = "Range(" + std::to_string(min) + ", " + std::to_string(max) + ")";
        if (next >= list.size())
            throw platform::ScriptedDrawError("engine draws ran out at draw " +
                                                  std::to_string(number) + " (" + bounds + ")",
                                              number, min, max);
        int v = list[next];
        if (v < min || v >= max)
            throw platform::ScriptedDrawError("engine draw " + std::to_string(number) + " is " +
                                                  std::to_string(v) + ", outside " + bounds,
                                              number, min, max);
        ++next;
        return v;
    };
}
}  // namespace

void InstallBackends() {
    engine::sdl::InstallPainting();
#ifdef __EMSCRIPTEN__
    online::UseFetch();
#else
    online::UseCurl();
#endif
}

GameRuntime::GameRuntime(engine::Backend& backend, const Options& options,
                         const std::string& dataFolder, bool logToFile,
                         bool embeddedServices)
    : lock_(dataFolder) {
    // A new run of the application: what a run keeps starts afresh (the identifier, the
    // services' date, the catalogue, the carried layout are all asked for or made again).
    engine::Lifetime::Installation().Reset();
    InstallBackends();
    if (logToFile) engine::Log::SetFile(dataFolder + "/cardivo.log");
    if (lock_.held()) {
        // Only now can no other writer be at work in the folder.
        if (int left = engine::fileio::RemoveLeftoverTemporaries(dataFolder))
            engine::Log::Info("Data folder: removed " + std::to_string(left) +
                              " temporary file(s) an interrupted save left behind");
    }
    engine::EngineConfig config;
    config.dataFolder = dataFolder;
    if (options.engineSeed) config.randomSeed = *options.engineSeed;
    engine_ = std::make_unique<engine::Engine>(backend, config);
    if (options.engineDrawsFile)
        engine_->random().SetSource(
            ScriptedEngineDraws(ReadDraws(*options.engineDrawsFile, "engine draws file")));

    // The services are chosen first: with them, matches are our services' tournaments, unless
    // the command line fixes the deal itself (a tool replaying a known one).
    const bool online = ChooseServices(options, dataFolder, embeddedServices);
    bool verified = true;
#ifndef __EMSCRIPTEN__
    if (embedded_ && EmbeddedServices::ReplayProgram().empty()) {
        verified = false;
        engine::Log::Error("Tournament: no cardivo-services beside the game to replay matches "
                           "with; the embedded services cannot verify scores, so matches stay "
                           "on this device");
    }
#endif
    if (online && verified && !options.drawsFile && !options.platformSeed) {
        platform::ServicesTournamentConfig servicesConfig;
        servicesConfig.dataFolder = dataFolder;
        if (options.tournament) servicesConfig.tournament = *options.tournament;
        servicesConfig.exitAfterReport = false;
        servicesConfig.coverSeconds = 0.8f;
        auto services = std::make_unique<platform::ServicesTournament>(servicesConfig);
        servicesTournament_ = services.get();
        tournament_ = std::move(services);
        if (!options.matchRecord) recorder_ = std::make_unique<replay::Recorder>(*engine_);
    } else {
        platform::TournamentConfig tournamentConfig;
        tournamentConfig.firstSeed = options.platformSeed;
        tournamentConfig.firstEngineSeed = options.engineSeed;
        if (options.tournament) tournamentConfig.tournament = *options.tournament;
        // The platform shows its cover before a match and its results after a report; the
        // player leaves the results through their control.
        tournamentConfig.exitAfterReport = false;
        tournamentConfig.coverSeconds = 0.8f;
        if (options.drawsFile)
            tournamentConfig.scriptedDraws = ReadDraws(*options.drawsFile, "draws file");
        tournament_ = std::make_unique<platform::Tournament>(dataFolder, tournamentConfig);
    }
    platform::SetScoreReportSink([this](int32_t score) {
        reported_.push_back(score);
        tournament_->ReportFinalScore(score);
    });
    engine_->RegisterScene("0_MainMenu", scenes::BuildMenuScene);
    engine_->RegisterScene("0_Main Developer", scenes::BuildGameScene);
    NetworkTime::PinDeviceDate(options.date);
}

bool GameRuntime::ChooseServices(const Options& options, const std::string& dataFolder,
                                 bool embeddedDefault) {
    const char* env = std::getenv("CARDIVO_SERVICES_URL");
    if (options.servicesUrl) {
        online::addresses::UseServices(*options.servicesUrl);
    } else if (env != nullptr && *env != '\0') {
        online::addresses::UseServices(env);
    } else if (!embeddedDefault) {
        online::addresses::UseServices("");
    } else {
#ifdef __EMSCRIPTEN__
        // The page's own services: those that served it (none under node).
        pageServices_ = !engine::web::PageOrigin().empty();
        online::addresses::UseServices(engine::web::PageOrigin());
#else
        engine::Engine* engine = engine_.get();
        // Only the game program runs its own services, so it is the one that can record the
        // tutorial video for them.
        std::error_code ec;
        const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
        std::optional<std::string> date;
        if (options.date) date = Technical::ConvertDateTimeToDateString(*options.date);
        embedded_ = std::make_unique<EmbeddedServices>(
            dataFolder,
            [engine](bool ok, std::string line) {
                engine->Post([ok, line = std::move(line)] {
                    engine::Log::Write(ok ? engine::LogLevel::Info : engine::LogLevel::Error,
                                       line);
                });
            },
            ec ? "" : self, date);
        online::addresses::UseServices(embedded_->root());
#endif
    }
    // Writes an earlier run could not deliver go out now.
#ifdef __EMSCRIPTEN__
    const bool online = pageServices_ || options.servicesUrl || (env != nullptr && *env != '\0');
#else
    const bool online = embedded_ || options.servicesUrl || (env != nullptr && *env != '\0');
#endif
    if (online) online::outbox::Bind(dataFolder);
    return online;
}

GameRuntime::~GameRuntime() {
    recorder_.reset();
    platform::SetScoreReportSink(nullptr);
    tournament_.reset();
    // Network work ends first (unsent writes stay in the outbox file), then our services.
    transportWorkers_.reset();
    sending_.reset();
#ifndef __EMSCRIPTEN__
    embedded_.reset();
#endif
    online::addresses::ForgetServices();
    online::credentials::SetToken("");
    online::outbox::SetPlayer("");
    engine_.reset();
    online::workerlog::Drain();
}

void GameRuntime::BootMenu() { engine_->LoadSceneNow("0_MainMenu"); }

}  // namespace app
