#include "app/Watching.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "app/GameRuntime.h"
#include "app/HeadlessSession.h"
#include "data/Http.h"
#include "data/Outbox.h"
#include "engine/Log.h"
#include "engine/sdl/PlaybackWindow.h"
#include "replay/VerifyCommand.h"
#include "replay/Watch.h"

extern char** environ;

namespace app {
namespace {

// The player's token for the watching program: a running tournament's matches are shown only
// to those who have played it. In its environment, which only the player can read, never in
// its arguments, which anyone can.
constexpr const char* kTokenVariable = "CARDIVO_WATCH_TOKEN";

bool IsAddress(const std::string& source) {
    return source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0;
}

// How long the end stays on the screen before the window closes.
constexpr double kEndShownSeconds = 1.5;

}  // namespace

std::optional<replay::MatchRecord> LoadWatchedRecord(const std::string& source,
                                                     std::string& reason) {
    std::optional<std::string> bytes;
    if (IsAddress(source)) {
        InstallBackends();  // the program's HTTP backend, whichever build this is
        online::HttpLimits limits;
        limits.connect = std::chrono::seconds(5);
        limits.total = std::chrono::seconds(20);
        limits.maxBody = replay::kMaxRecordBytes;
        online::HttpRequest request;
        request.url = source;
        request.limits = limits;
        if (const char* token = std::getenv(kTokenVariable); token && *token)
            request.headers.push_back(std::string("Authorization: Bearer ") + token);
        const online::HttpResponse got = online::HttpClient().Exchange(request);
        if (!got.arrived) {
            reason = "cannot fetch it: " + got.error;
            return std::nullopt;
        }
        if (got.status != 200) {
            reason = "the address answered " + std::to_string(got.status);
            return std::nullopt;
        }
        bytes = got.body;
    } else if (auto contents = replay::ReadRecordFile(source, reason)) {
        bytes = replay::RecordBytes(*contents, reason);
    }
    if (!bytes) return std::nullopt;
    return replay::Decode(*bytes, reason);
}

int WatchInWindow(const Options& options, const replay::MatchRecord& record,
                  const std::string& dataFolder) {
    Options played = options;
    played.platformSeed = record.platformSeed;
    played.engineSeed = record.engineSeed;
    HeadlessSession session(played, dataFolder);
    replay::Watch watch(session.engine(), session.backend(), record);
    const bool landscape = record.start.screen.x > record.start.screen.y;
    int width = landscape ? 960 : 540, height = landscape ? 540 : 960;
    if (options.windowSize) std::tie(width, height) = *options.windowSize;
    std::string error;
    std::unique_ptr<engine::sdl::PlaybackWindow> window = engine::sdl::PlaybackWindow::Create(
        "Cardivo: watching a match", width, height,
        {std::begin(replay::Watch::kSpeeds), std::end(replay::Watch::kSpeeds)}, &error);
    if (!window) {
        std::fprintf(stderr, "cardivo: cannot open a window: %s (try --headless)\n",
                     error.c_str());
        return 1;
    }
    double last = window->Seconds();
    double endedAt = -1;
    for (;;) {
        const engine::sdl::PlaybackInput in = window->Poll();
        if (in.close) break;
        if (in.togglePause) watch.SetPaused(!watch.paused());
        if (in.speed) watch.SetSpeed(*in.speed);
        const double now = window->Seconds();
        // After a stall the match moves on by a tenth of a second at most, as the game does.
        watch.Advance(std::min(now - last, 0.1));
        last = now;
        session.NoteMatchStart();
        if (!window->Show(session.engine(), {watch.paused(), watch.speed(), watch.Progress()},
                          &error)) {
            std::fprintf(stderr, "cardivo: %s\n", error.c_str());
            return 1;
        }
        if (watch.Done() && endedAt < 0) endedAt = now;
        if (endedAt >= 0 && now - endedAt > kEndShownSeconds) break;
    }
    engine::Log::Flush();
    return 0;
}

void WatchInOwnWindow(const std::string& address, const std::string& renderer) {
    std::vector<std::string> args = {"cardivo", "--watch", address, "--renderer", renderer};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v)
        if (!std::string_view(*v).starts_with(std::string(kTokenVariable) + "="))
            variables.emplace_back(*v);
    if (const std::string token = online::credentials::Token(); !token.empty())
        variables.push_back(std::string(kTokenVariable) + "=" + token);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (const int failed =
            posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data())) {
        engine::Log::Error("Watch: cannot start the game to watch " + address + ": " +
                           std::strerror(failed));
        return;
    }
    engine::Log::Info("Watch: watching " + address);
    // Reaped when it ends, without holding up the game.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace app
