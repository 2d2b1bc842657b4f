// Whole-process figures: the time from start to the first presented frame, and the peak memory
// of a whole bot match in a window-less run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Binary() {
    // The game sits beside the benchmarks in the build folder.
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + "cardivo";
}

// Runs the game with these arguments, output discarded; returns its peak resident set in KiB.
long RunGame(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        std::string binary = Binary();
        argv.push_back(binary.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    char folder[] = "/tmp/cardivo-bench-start-XXXXXX";
    mkdtemp(folder);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (auto _ : state) {
        // One frame, rendered off-screen and written out: the first frame the player would see.
        RunGame({"--headless", "--data-dir", folder, "--seconds", "0.016", "--screenshot",
                 std::string(folder) + "/first.png"});
    }
    std::string cleanup = std::string("rm -rf ") + folder;
    (void)std::system(cleanup.c_str());
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_BotMatchPeakMemory(benchmark::State& state) {
    long peak = 0;
    for (auto _ : state) peak = std::max(peak, RunGame({"--headless", "--bot", "--platform-seed", "9"}));
    state.counters["peakMiB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_BotMatchPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
