#include "app/Run.h"

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "app/Bot.h"
#include "app/DealOnly.h"
#include "app/HeadlessSession.h"
#include "app/PlayScript.h"
#include "match/Game.h"
#include "engine/Log.h"
#include "platform/DataFolder.h"
#include "platform/TournamentRandom.h"

namespace app {

namespace {
// Bot and script runs keep their data in a fresh folder unless one is given, never in the
// player's own.
class RunFolder {
public:
    explicit RunFolder(const Options& options) {
        if (options.dataDir) {
            path_ = *options.dataDir;
            return;
        }
        std::string base = std::filesystem::temp_directory_path().string() + "/cardivo-run-XXXXXX";
        if (!mkdtemp(base.data())) throw std::runtime_error("cannot make a temporary data folder");
        path_ = base;
        owned_ = true;
    }
    ~RunFolder() {
        std::error_code ec;
        if (owned_) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool owned_ = false;
};

int RunHeadlessPlayer(const Options& options) {
    RunFolder folder(options);
    std::string error;
    if (!platform::EnsureDataFolder(folder.path(), &error)) throw std::runtime_error(error);
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    std::optional<PlayScript> script;
    if (options.script) script = LoadPlayScript(*options.script);
    HeadlessSession session(options, folder.path());
    nlohmann::json result;
    if (options.dealOnly) {
        result = DealOnly(session, options.kind);
    } else {
        if (script && script->turns) Game::nextDealOverride = script->turns;
        if (!session.StartMatch()) throw std::runtime_error("the match did not start");
        if (script) {
            RunPlayScript(*script, session);
        } else {
            PlayBotMatch(session);
        }
        result = session.Summary();
    }
    if (options.json || options.dealOnly) std::printf("%s\n", result.dump().c_str());
    return 0;
}

int RunIdle(const Options& options) {
    std::string folder = platform::ResolveDataFolder(options.dataDir);
    std::string error;
    if (!platform::EnsureDataFolder(folder, &error)) {
        std::fprintf(stderr, "cardivo: %s\n", error.c_str());
        return 1;
    }
    engine::Log::SetFile(folder + "/cardivo.log");
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    if (!options.headless) engine::Log::Warning("No window backend yet: running headless");
    HeadlessSession session(options, folder);
    double seconds = options.seconds.value_or(3);
    session.Advance(seconds);
    std::printf("cardivo: ran %llu frames (%.2f s of game time) headless; data in %s\n",
                static_cast<unsigned long long>(session.engine().frameCount()),
                session.engine().time(), folder.c_str());
    return 0;
}
}  // namespace

int Run(const Options& options) {
    try {
        if (options.bot || options.script || options.dealOnly) return RunHeadlessPlayer(options);
        return RunIdle(options);
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "cardivo: script %s\n", e.what());
        return 2;
    } catch (const platform::ScriptedDrawError& e) {
        std::fprintf(stderr, "cardivo: %s\n", e.what());
        return 2;
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "cardivo: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cardivo: %s\n", e.what());
        return 1;
    }
}

}  // namespace app
