#include "services/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "engine/Log.h"

extern char** environ;

namespace services {

bool GameProcess::Run(const std::vector<std::string>& args, std::chrono::seconds patience) {
    if (cancelled_) return false;
    std::vector<const char*> argv = {program_.c_str()};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    std::vector<std::string> kept;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "CARDIVO_SERVICES_URL=", 21) != 0) kept.emplace_back(*e);
    std::vector<char*> env;
    for (std::string& e : kept) env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The services may block their stop signals for a waiting thread; the game must not.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program_.c_str(), &files, &attributes,
                                    const_cast<char* const*>(argv.data()), env.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        engine::Log::Error("cannot start " + program_ + ": " + std::strerror(spawned));
        return false;
    }
    {
        std::lock_guard lock(childLock_);
        child_ = pid;
        if (cancelled_) kill(pid, SIGTERM);  // a stop that came while it started
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int status = 0;
    for (;;) {
        {
            std::lock_guard lock(childLock_);
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid || (done < 0 && errno != EINTR)) {
                child_ = -1;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                child_ = -1;
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void GameProcess::Cancel() {
    cancelled_ = true;
    std::lock_guard lock(childLock_);
    if (child_ > 0) kill(child_, SIGTERM);
}

}  // namespace services
