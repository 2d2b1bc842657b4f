// Whole-process figures, each run timed from outside: start to the first presented frame of
// the window (against a minimal SDL2 program showing one frame), the peak memory and the speed
// of a whole headless bot match, and the window's frame times at 1080 x 1920 with the software
// renderer. The window runs go to Xvfb when it is installed, else to SDL's dummy driver.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/BenchFolder.h"

namespace {

std::string Beside(const std::string& name) {
    // The game and the yardstick sit beside the benchmarks in the build folder.
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Finished {
    double wallSeconds = 0;
    double markSeconds = -1;  // when the awaited line came on the standard error, if it did
    long peakKiB = 0;
    int status = -1;
    std::string out, err;
};

// Runs a program with these arguments and extra environment, its output kept. With a `mark`,
// its standard error comes through a pipe, read as it is written, and the time the first line
// holding `mark` arrived is kept.
Finished Run(const std::string& binary, const std::vector<std::string>& args,
             const std::vector<std::string>& env = {}, const std::string& mark = "") {
    static const bench::BenchFolder outputs("output");
    const std::string outFile = outputs / "out";
    const std::string errFile = outFile + ".err";
    int pipeEnds[2] = {-1, -1};
    if (!mark.empty() && pipe(pipeEnds) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (pipeEnds[1] >= 0) {
            if (!freopen(outFile.c_str(), "w", stdout) || dup2(pipeEnds[1], 2) < 0) _exit(126);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
        } else if (!freopen(outFile.c_str(), "w", stdout) ||
                   !freopen(errFile.c_str(), "w", stderr)) {
            _exit(126);
        }
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        std::string program = binary;
        argv.push_back(program.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    Finished f;
    if (pipeEnds[0] >= 0) {
        close(pipeEnds[1]);
        char chunk[4096];
        for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) {
            f.err.append(chunk, static_cast<size_t>(n));
            if (f.markSeconds < 0 && f.err.find(mark) != std::string::npos)
                f.markSeconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        close(pipeEnds[0]);
    }
    struct rusage usage {};
    wait4(pid, &f.status, 0, &usage);
    f.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.peakKiB = usage.ru_maxrss;
    f.out = Read(outFile);
    if (pipeEnds[0] < 0) f.err = Read(errFile);
    std::remove(outFile.c_str());
    std::remove(errFile.c_str());
    return f;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// An X server for the window runs, started once and stopped at exit; none without Xvfb.
class XServer {
public:
    static const XServer& Get() {
        static XServer server;
        return server;
    }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The environment a window run gets: the display, or the dummy driver.
    std::vector<std::string> Environment() const {
        if (display_.empty()) return {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
        return {"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
    }
    const char* kind() const { return display_.empty() ? "dummy" : "Xvfb"; }

private:
    XServer() {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return;
        const std::string display = ":" + std::to_string(300 + getpid() % 300);
        pid_ = fork();
        if (pid_ == 0) {
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
            execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1080x1920x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (std::filesystem::exists(socket)) display_ = display;
    }
    pid_t pid_ = -1;
    std::string display_;
};


// The window from start to its first presented frame, as each program says on its standard
// error the moment it is shown (--seconds 0 then ends the loop after that frame), against the
// minimal SDL2 program doing the same, run in turn. The whole run, exit included, is
// `processMs`.
void BM_StartToFirstFrame(benchmark::State& state) {
    const XServer& x = XServer::Get();
    const bench::BenchFolder folder("start");
    std::vector<double> game, minimal, process;
    for (auto _ : state) {
        Finished g = Run(Beside("cardivo"),
                         {"--data-dir", folder.path(), "--renderer", "software", "--seconds", "0"},
                         x.Environment(), "first frame shown");
        Finished m = Run(Beside("cardivo_minimal_window"), {}, x.Environment(), "presented");
        if (g.status != 0 || m.status != 0 || g.markSeconds < 0 || m.markSeconds < 0) {
            state.SkipWithError("the window did not start");
            break;
        }
        game.push_back(g.markSeconds);
        minimal.push_back(m.markSeconds);
        process.push_back(g.wallSeconds);
        state.SetIterationTime(g.markSeconds);
    }
    state.counters["minimalMs"] = Median(minimal) * 1e3;
    state.counters["processMs"] = Median(process) * 1e3;
    state.counters["vsMinimal"] = Median(minimal) > 0 ? Median(game) / Median(minimal) : 0;
    state.SetLabel(x.kind());
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// Against the minimal SDL2 program with a 1080 x 1920 software renderer, off-screen.
void BM_BotMatchPeakMemory(benchmark::State& state) {
    long peak = 0, minimal = 0;
    for (auto _ : state) {
        peak = std::max(peak, Run(Beside("cardivo"), {"--headless", "--bot", "--platform-seed", "9"})
                                  .peakKiB);
        minimal = std::max(minimal, Run(Beside("cardivo_minimal_window"), {"1080", "1920"},
                                        {"SDL_VIDEODRIVER=dummy"})
                                        .peakKiB);
    }
    state.counters["peakMiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["minimalMiB"] = static_cast<double>(minimal) / 1024.0;
}
BENCHMARK(BM_BotMatchPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A whole bot match as a process, start-up and art included: game seconds per wall second.
// folder:0 is the bot's own scratch folder (made and removed by the run, never synced);
// folder:1 a player's data folder kept across the runs, where results are saved durably.
void BM_BotMatchProcess(benchmark::State& state) {
    double game = 0, wall = 0;
    uint64_t seed = 1;
    const bool kept = state.range(0) != 0;
    std::optional<bench::BenchFolder> folder;
    if (kept) folder.emplace("bot-player");
    // A returning player's folder: its files exist before the timed runs.
    if (kept) Run(Beside("cardivo"), {"--headless", "--bot", "--data-dir", folder->path()});
    for (auto _ : state) {
        std::vector<std::string> args = {"--headless", "--bot", "--json", "--platform-seed",
                                         std::to_string(seed++)};
        if (kept) args.insert(args.end(), {"--data-dir", folder->path()});
        Finished f = Run(Beside("cardivo"), args);
        const auto summary = nlohmann::json::parse(f.out, nullptr, false);
        if (f.status != 0 || summary.is_discarded()) {
            state.SkipWithError("the bot match did not finish");
            break;
        }
        game += summary["gameSeconds"].get<double>();
        wall += f.wallSeconds;
        state.SetIterationTime(f.wallSeconds);
    }
    state.counters["timesRealTime"] = wall > 0 ? game / wall : 0;
}
BENCHMARK(BM_BotMatchProcess)
    ->ArgName("folder")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->UseManualTime();

// The menu in a 1080 x 1920 window with the software renderer for three seconds, as the
// game's own --frame-stats sums it up.
void BM_WindowFrames1080x1920(benchmark::State& state) {
    const XServer& x = XServer::Get();
    const bench::BenchFolder folder("frames");
    const std::regex frame(R"(frame +median ([0-9.]+) ms, p99 ([0-9.]+) ms, worst ([0-9.]+) ms, over 16.7 ms: ([0-9]+))");
    std::smatch m;
    for (auto _ : state) {
        Finished f = Run(Beside("cardivo"),
                         {"--data-dir", folder.path(), "--renderer", "software", "--window-size",
                          "1080x1920", "--frame-stats", "--seconds", "3"},
                         x.Environment());
        if (f.status != 0 || !std::regex_search(f.err, m, frame)) {
            state.SkipWithError("no frame figures");
            break;
        }
        state.SetIterationTime(std::stod(m[1]) / 1e3);
        state.counters["p99Ms"] = std::stod(m[2]);
        state.counters["worstMs"] = std::stod(m[3]);
        state.counters["over16ms"] = std::stod(m[4]);
    }
    state.SetLabel(x.kind());
}
BENCHMARK(BM_WindowFrames1080x1920)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
