/*
 * Forks children with their output sent to /dev/null and ends them with a bounded wait, for the X
 * server and for programs run on it alike. The server's constructor blocks on a pipe until a
 * display number arrives, and that number becomes the name which window environments and xdotool
 * commands carry. The remaining helpers poll, so a test can wait for a child or a log line without
 * hanging.
 */
#include "tests/harness/XServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace harness {

using namespace std::chrono_literals;

namespace {

// Waits for the child at most `limit`; true when it has ended.
bool Reap(pid_t pid, std::chrono::milliseconds limit, int* status) {
    const auto until = std::chrono::steady_clock::now() + limit;
    // Checks before it looks at the time, so even a zero limit polls once. After false the child
    // is still unreaped, and the caller has to kill it and wait.
    do {
        if (waitpid(pid, status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

}  // namespace

bool OnPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    pid_ = fork();
    if (pid_ == 0) {
        // putenv keeps the pointer it is given; the strings in `env` stay alive until execvp
        // replaces the process.
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
}

ChildProcess::~ChildProcess() { Stop(); }

int ChildProcess::Stop() {
    if (pid_ <= 0 || reaped_) return -1;
    // Set before the wait, so a second call, such as the destructor's after an explicit Stop,
    // returns -1 and never signals a pid the system may have reused.
    reaped_ = true;
    int status = 0;
    kill(pid_, SIGTERM);
    if (!Reap(pid_, 5s, &status)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

XServer::XServer(int width, int height) : width_(width), height_(height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = fork();
    if (server_ == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
        // -displayfd: the server takes a free display and writes its number here once it listens.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent's copy of the write end must go, or the read below would never see end of file
    // when the server exits without writing a number.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
}

XServer::~XServer() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    int status = 0;
    if (!Reap(server_, 5s, &status)) {
        kill(server_, SIGKILL);
        waitpid(server_, &status, 0);
    }
}

std::vector<std::string> XServer::WindowEnvironment() const {
    return {"DISPLAY=" + name_, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
            // The X11 and D-Bus libraries leave allocations at exit that are not the game's.
            "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
}

bool XServer::Do(const std::string& xdotoolArgs) const {
    // Bounded: a --sync search for a window that never comes must not hang the test.
    return std::system(("DISPLAY=" + name_ + " timeout 60 xdotool " + xdotoolArgs +
                        " >/dev/null 2>&1")
                           .c_str()) == 0;
}

std::string XServer::At(float canvasX, float canvasY) const {
    // On a 540 x 960 screen the scale is 0.5, so canvas point (100, 200) gives "320 380".
    const float scale = std::min(width_ / 1080.0f, height_ / 1920.0f);
    return std::to_string(static_cast<int>(width_ / 2.0f + canvasX * scale)) + " " +
           std::to_string(static_cast<int>(height_ / 2.0f - canvasY * scale));
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Rereads the whole file each round; one that does not exist yet reads as empty, so waiting may
// begin before the program creates it.
bool WaitForText(const std::string& path, const std::string& text, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (ReadText(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

}  // namespace harness
