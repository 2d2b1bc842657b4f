#include "app/Run.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "app/Bot.h"
#include "app/DealOnly.h"
#include "app/FolderInUseNotice.h"
#include "app/GameRuntime.h"
#include "app/HeadlessSession.h"
#include "app/MatchRecorder.h"
#include "app/MatchRecording.h"
#include "app/PlayScript.h"
#include "app/Watching.h"
#include "assets/AppIcon.h"
#include "assets/Theme.h"
#include "engine/FileIO.h"
#include "engine/FrameStats.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/sdl/Offscreen.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/WindowLoop.h"
#include "engine/widgets/Button.h"
#include "match/Game.h"
#include "data/NetworkTime.h"
#include "platform/DataFolder.h"
#include "platform/MatchWatching.h"
#include "tournament/TournamentRandom.h"
#include "screens/menus/SplashScreen.h"
#include "replay/VerifyCommand.h"
#include "replay/Watch.h"

namespace app {

namespace {
// Bot and script runs keep their data in a fresh folder unless one is given, never in the
// player's own.
class RunFolder {
public:
    RunFolder(const Options& options, bool temporaryByDefault) {
        if (options.dataDir || !temporaryByDefault) {
            path_ = platform::ResolveDataFolder(options.dataDir);
        } else {
            // Removed when the run ends: nothing saved in it needs to reach the disk.
            owned_.emplace(std::vector<std::string>{std::filesystem::temp_directory_path().string()},
                           "cardivo-run-");
            path_ = owned_->path();
        }
        std::string error;
        if (!platform::EnsureDataFolder(path_, &error)) throw std::runtime_error(error);
    }
    const std::string& path() const { return path_; }

private:
    std::optional<engine::fileio::ScratchFolder> owned_;
    std::string path_;
};

void Screenshot(const engine::Engine& engine, const std::string& path) {
    std::string error;
    if (!engine::sdl::SaveScreenshot(engine, path, &error))
        throw std::runtime_error("screenshot " + path + ": " + error);
}

// With --frame-stats: every frame's times are kept and summed up when the run ends.
class FrameStatsReport {
public:
    FrameStatsReport(const Options& options, engine::Engine& engine,
                     engine::FrameStats::Clock::time_point started = engine::FrameStats::Clock::now())
        : engine_(options.frameStats ? &engine : nullptr), stats_(started) {
        if (engine_) engine_->SetFrameStats(&stats_);
    }
    engine::FrameStats& stats() { return stats_; }
    ~FrameStatsReport() {
        if (!engine_) return;
        engine_->SetFrameStats(nullptr);
        std::fputs(stats_.Summary().c_str(), stderr);
    }
    FrameStatsReport(const FrameStatsReport&) = delete;
    FrameStatsReport& operator=(const FrameStatsReport&) = delete;

private:
    engine::Engine* engine_;
    engine::FrameStats stats_;
};

int RunHeadlessPlayer(const Options& options) {
    RunFolder folder(options, true);
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    std::optional<PlayScript> script;
    if (options.script) script = LoadPlayScript(*options.script);
    HeadlessSession session(options, folder.path());
    FrameStatsReport frameStats(options, session.engine());
    std::unique_ptr<MatchRecorder> recorder;
    if (options.record) {
        engine::media::WriterSettings video;
        if (options.landscape) std::swap(video.width, video.height);
        recorder = std::make_unique<MatchRecorder>(
            session, *options.record, video, options.seconds.value_or(kDefaultRecordSeconds));
    }
    std::optional<MatchRecording> recording;
    if (options.matchRecord) {
        if (script && script->turns)
            throw std::invalid_argument(
                "--match-record cannot record a match dealt from a script's turns");
        recording.emplace(session.engine(), *options.matchRecord);
    }
    nlohmann::json result;
    if (options.dealOnly) {
        result = DealOnly(session, options.kind, options.date.value_or(NetworkTime::Today()));
    } else {
        const bool daily = options.kind == DealKind::Daily;
        if (script && script->turns && !daily) Game::nextDealOverride = script->turns;
        // The daily challenge is a match of no tournament: it uses no entry.
        if (!session.StartMatch(daily)) throw std::runtime_error("the match did not start");
        if (daily) {
            if (script && script->turns) Game::nextDealOverride = script->turns;
            if (!session.PlayDaily(options.date.value_or(NetworkTime::Today())))
                throw std::runtime_error("the daily challenge did not start");
        }
        if (script) {
            RunPlayScript(*script, session);
        } else if (recorder) {
            // A person's pace, so a viewer can follow each card.
            recorder->Start();
            PlayBotMatch(session, 0.45);
            recorder->Finish();
        } else {
            PlayBotMatch(session);
        }
        if (options.at) session.Advance(std::max(0.0, *options.at - session.engine().time()));
        // A daily win not reported in the run is still recorded before the game closes.
        if (daily && Game::Instance && Game::Instance->isGameWon)
            session.WaitForDailyRecord(std::chrono::seconds(10));
        // A report to our services: the summary says what became of it.
        session.WaitForPlatform();
        result = session.Summary();
    }
    if (options.screenshot) Screenshot(session.engine(), *options.screenshot);
    if (options.json || options.dealOnly) std::printf("%s\n", result.dump().c_str());
    return 0;
}

// --replay FILE, and --watch FILE|URL --headless: the recorded match played again, frame by
// frame to where the record ends, summed up as a script run is; with --record, a video of it.
int RunReplay(const Options& options) {
    const std::string& source = options.replay ? *options.replay : *options.watch;
    std::string reason;
    const std::optional<replay::MatchRecord> record = LoadWatchedRecord(source, reason);
    if (!record) {
        std::fprintf(stderr, "cardivo: %s: %s\n", source.c_str(), reason.c_str());
        return 2;
    }
    RunFolder folder(options, true);
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    if (options.watch && !options.headless) return WatchInWindow(options, *record, folder.path());
    Options played = options;
    played.platformSeed = record->platformSeed;
    played.engineSeed = record->engineSeed;
    HeadlessSession session(played, folder.path());
    FrameStatsReport frameStats(options, session.engine());
    std::unique_ptr<MatchRecorder> recorder;
    if (options.record) {
        engine::media::WriterSettings video;
        if (record->start.screen.x > record->start.screen.y) std::swap(video.width, video.height);
        // The last frame's picture too.
        recorder = std::make_unique<MatchRecorder>(session, *options.record, video,
                                                   record->Seconds() + 1.0 / video.frameRate);
    }
    {
        replay::Watch watch(session.engine(), session.backend(), *record);
        if (recorder) recorder->Start();
        while (!watch.Done()) {
            watch.Advance(options.frameTime);
            session.NoteMatchStart();
        }
        if (recorder) recorder->Finish();
    }
    nlohmann::json result = session.Summary();
    if (options.screenshot) Screenshot(session.engine(), *options.screenshot);
    if (options.json) std::printf("%s\n", result.dump().c_str());
    return 0;
}

// Headless with nobody playing: the menu runs for a while (a smoke run of the program).
int RunIdle(const Options& options) {
    RunFolder folder(options, false);
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    engine::HeadlessBackend backend(options.landscape ? engine::Vector2{1920, 1080}
                                                      : engine::Vector2{1080, 1920});
    GameRuntime runtime(backend, options, folder.path(), true, true);
    FrameStatsReport frameStats(options, runtime.engine());
    runtime.BootMenu();
    double seconds = options.seconds.value_or(options.at.value_or(3));
    auto frames = static_cast<long>(std::ceil(seconds / options.frameTime - 1e-9));
    for (long i = 0; i < frames; ++i) {
        runtime.engine().Step(static_cast<float>(options.frameTime));
        if (options.screenshot && options.at && runtime.engine().time() + 1e-9 >= *options.at) {
            Screenshot(runtime.engine(), *options.screenshot);
            return 0;
        }
    }
    if (options.screenshot) Screenshot(runtime.engine(), *options.screenshot);
    std::printf("cardivo: ran %llu frames (%.2f s of game time) headless; data in %s\n",
                static_cast<unsigned long long>(runtime.engine().frameCount()),
                runtime.engine().time(), folder.path().c_str());
    return 0;
}

// The home screen's PLAY answers a press: shown, interactable, and what a press at its centre
// reaches (no cover over it).
bool PlayAnswers(const engine::Engine& engine) {
    engine::GameObject* play = engine::GameObject::Find("PlayButton");
    if (!play || !play->activeInHierarchy()) return false;
    const engine::Button* button = play->GetComponent<engine::Button>();
    if (!button || !button->interactable()) return false;
    const engine::Rect r = play->rectTransform().WorldRect();
    const float scale = engine.canvas().scaleFactor();
    const engine::Vector2 centre{(r.x + r.width / 2) * scale, (r.y + r.height / 2) * scale};
    for (const engine::GameObject* hit = engine.Raycast(centre); hit; hit = hit->parent())
        if (hit == play) return true;
    return false;
}

// What lives as long as the window, in the order it is made and the reverse of its ending.
struct WindowRun {
    explicit WindowRun(const Options& options) : folder(options, false) {}
    RunFolder folder;
    std::unique_ptr<engine::sdl::SdlBackend> backend;
    std::unique_ptr<GameRuntime> runtime;
    // The painter, the background writer and the sound maker. Ended before the game and the
    // window go: a painting may be using the fonts the window's text has opened the font
    // library for, and what the writer still holds reaches the disk while the data folder is
    // ours. Saves go to disk beside the frames, not in them.
    std::optional<engine::Runtime> threads;
    std::optional<FrameStatsReport> frameStats;
    std::optional<MatchRecording> recording;
    engine::sdl::WindowLoopOptions loop;
};

int RunWindow(const Options& options, engine::FrameStats::Clock::time_point started) {
    // On the heap: in the browser the frame loop outlives this call (see below).
    auto run = std::make_unique<WindowRun>(options);
    engine::sdl::SdlBackendOptions backendOptions;
    backendOptions.landscape = options.landscape;
    backendOptions.renderer = options.renderer;
    if (const char* forced = std::getenv("CARDIVO_RENDERER"); forced && *forced)
        backendOptions.renderer = forced;
    if (options.windowSize) backendOptions.size = *options.windowSize;
    // The same icon the desktop shows for the game.
    const art::Canvas icon = art::PaintAppIcon(64);
    backendOptions.iconSize = icon.width();
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) backendOptions.iconPixels.push_back(icon.at(x, y));
    std::string error;
    run->backend = engine::sdl::SdlBackend::Create(backendOptions, &error);
    if (!run->backend) {
        std::fprintf(stderr, "cardivo: cannot open a window: %s (try --headless)\n",
                     error.c_str());
        return 1;
    }
    engine::sdl::SdlBackend& backend = *run->backend;
    try {
        run->runtime = std::make_unique<GameRuntime>(backend, options, run->folder.path(), true, true);
    } catch (const platform::DataFolderInUse& e) {
        // The player started the game twice: say so where they look, not only on a console.
        std::fprintf(stderr, "cardivo: %s\n", e.what());
        std::string message = std::string(e.what()) + ".";
        message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(message[0])));
        ShowFolderInUse(backend, message);
        return 2;
    }
    GameRuntime& runtime = *run->runtime;
    platform::SetMatchWatcher([renderer = backendOptions.renderer](const std::string& address) {
        WatchInOwnWindow(address, renderer);
    });
    run->threads.emplace();
    if (backend.sdlAudio().isOpen()) theme::SynthesiseSoundsAhead();
    // No splash over the first table: its clock would already run under it. The home screen,
    // shown first, is the game's title.
    SplashScreen::showCover = false;
    run->frameStats.emplace(options, runtime.engine(), started);
    run->frameStats->stats().WatchUsable([&engine = runtime.engine()] {
        if (!PlayAnswers(engine)) return false;
        engine::Log::Info("Window: PLAY answers");  // what a usable start is measured by
        return true;
    });
    if (options.matchRecord) run->recording.emplace(runtime.engine(), *options.matchRecord);
    runtime.BootMenu();
    engine::sdl::WindowLoopOptions& loop = run->loop;
    // Not before: the first frame paints what it shows, and would wait for the painter.
    loop.afterFirstFrame = theme::PaintMenuArtAhead;
    if (options.seconds) {
        // Wall-clock seconds, so a timed run of the window ends when it says; a frame is shown
        // first however short the run (two seconds more at most, for a window that shows none).
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(*options.seconds));
        engine::sdl::SdlBackend* window = &backend;
        loop.keepRunning = [end, window] {
            const auto now = std::chrono::steady_clock::now();
            return now < end || (!window->frameShown() && now < end + std::chrono::seconds(2));
        };
    }
#ifdef __EMSCRIPTEN__
    // The browser runs the frames after this call has gone, until the page closes: what they
    // use is kept for the page's life.
    engine::sdl::RunWindowLoop(runtime.engine(), backend, run.release()->loop);
#else
    engine::sdl::RunWindowLoop(runtime.engine(), backend, loop);
#endif
    engine::Log::Flush();
    return 0;
}
}  // namespace

int Run(const Options& options) {
    const auto started = engine::FrameStats::Clock::now();
    try {
        if (options.replay || options.watch) return RunReplay(options);
        if (options.bot || options.script || options.dealOnly) return RunHeadlessPlayer(options);
        if (options.headless) return RunIdle(options);
        return RunWindow(options, started);
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "cardivo: %s\n", e.what());
        return 2;
    } catch (const platform::DataFolderInUse& e) {
        std::fprintf(stderr, "cardivo: %s\n", e.what());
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
