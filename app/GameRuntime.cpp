#include "app/GameRuntime.h"

#include <functional>
#include <stdexcept>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "platform/ScoreReport.h"
#include "platform/TournamentRandom.h"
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

GameRuntime::GameRuntime(engine::Backend& backend, const Options& options,
                         const std::string& dataFolder, bool logToFile)
    : lock_(dataFolder) {
    if (logToFile) engine::Log::SetFile(dataFolder + "/cardivo.log");
    if (lock_.held()) {
        // Only now can no other writer be at work in the folder.
        if (int left = engine::fileio::RemoveLeftoverTemporaries(dataFolder))
            engine::Log::Info("Data folder: removed " + std::to_string(left) +
                              " temporary file(s) an interrupted save left behind");
    }
    engine::EngineConfig config;
    config.dataFolder = dataFolder;
    // One reference in both orientations: the canvas fits its 1080 x 1920 units to the screen
    // and grows sideways in landscape, so the whole table stays in view either way.
    if (options.engineSeed) config.randomSeed = *options.engineSeed;
    engine_ = std::make_unique<engine::Engine>(backend, config);
    if (options.engineDrawsFile)
        engine_->random().SetSource(
            ScriptedEngineDraws(ReadDraws(*options.engineDrawsFile, "engine draws file")));

    platform::TournamentConfig tournamentConfig;
    tournamentConfig.firstSeed = options.platformSeed;
    // The platform shows its cover before a match and its results after a report; the player
    // leaves the results through their control.
    tournamentConfig.exitAfterReport = false;
    tournamentConfig.coverSeconds = 0.8f;
    if (options.drawsFile)
        tournamentConfig.scriptedDraws = ReadDraws(*options.drawsFile, "draws file");
    tournament_ = std::make_unique<platform::Tournament>(dataFolder, tournamentConfig);
    platform::SetScoreReportSink([this](int32_t score) {
        reported_.push_back(score);
        tournament_->ReportScore(score);
    });
    engine_->RegisterScene("0_MainMenu", scenes::BuildMenuScene);
    engine_->RegisterScene("0_Main Developer", scenes::BuildGameScene);
}

GameRuntime::~GameRuntime() {
    platform::SetScoreReportSink(nullptr);
    engine_.reset();
}

void GameRuntime::BootMenu() { engine_->LoadSceneNow("0_MainMenu"); }

}  // namespace app
