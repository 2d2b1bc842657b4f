/*
 * Forks and execs the services binary with its standard output on a pipe, then lets a test read
 * that output by line, signal the child and collect its exit code. Output gathers in `buffered_`
 * until a whole line is there, so WaitListening, which takes the next line, belongs before other
 * reads. `pid_` is positive only while a child is still to be reaped; Wait clears it, and Signal
 * and the destructor go by it.
 */
#include "tests/services/ServicesProgram.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>
#include <thread>

namespace servicestest {

ServicesProgram::ServicesProgram(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("no pipe");
    std::vector<std::string> all = {CARDIVO_SERVICES_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process, and Wait then reports 127.
        _exit(127);
    }
    // While the parent held this write end, read would never see the end of output after the child
    // exits.
    close(pipeFds[1]);
    out_ = pipeFds[0];
}

ServicesProgram::~ServicesProgram() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
}

std::optional<std::string> ServicesProgram::ReadLine(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // One read may bring several lines: after "a\nb\n" the first call returns "a" and the next
        // returns "b" without polling.
        if (const size_t nl = buffered_.find('\n'); nl != std::string::npos) {
            std::string line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char chunk[512];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        buffered_.append(chunk, static_cast<size_t>(n));
    }
}

int ServicesProgram::WaitListening() {
    const auto line = ReadLine();
    std::smatch m;
    if (!line ||
        !std::regex_match(*line, m, std::regex(R"(listening on http://127\.0\.0\.1:(\d+))")))
        return 0;
    return std::stoi(m[1]);
}

void ServicesProgram::Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

std::optional<int> ServicesProgram::Wait(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            // Once reaped, the number may go to another process, so it must not be signalled
            // again. A later Wait returns none.
            pid_ = -1;
            // A child ended by SIGKILL (9) gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

}  // namespace servicestest
