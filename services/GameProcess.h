#pragma once
// The game program run for a recording, in a process of its own: a second game cannot run
// inside the services (the engine and the game keep class-level state), and the services link no
// window or sound. It plays offline (without the services' address), its output goes nowhere,
// and it is ended when it outlasts its patience or the services stop.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace services {

class GameProcess {
public:
    explicit GameProcess(std::string program) : program_(std::move(program)) {}
    ~GameProcess() { Cancel(); }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Runs the program with `args` and waits for it; true when it exited with 0. One run at a
    // time.
    bool Run(const std::vector<std::string>& args, std::chrono::seconds patience);
    // Ends a running one and refuses new runs (the services are stopping).
    void Cancel();
    bool cancelled() const { return cancelled_; }
    const std::string& program() const { return program_; }

private:
    std::string program_;
    std::atomic<bool> cancelled_ = false;
    std::mutex childLock_;  // a stop never signals a process already reaped
    pid_t child_ = -1;
};

}  // namespace services
