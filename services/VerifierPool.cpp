#include "services/VerifierPool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "replay/MatchRecord.h"
#include "replay/Verify.h"
#include "replay/VerifyCommand.h"

extern char** environ;

namespace services {
namespace {

using Clock = std::chrono::steady_clock;
// A verdict is a few hundred bytes; a request a record and its limit.
constexpr size_t kMaxFrame = replay::kMaxRecordBytes + 64;

// Waits for `events` on `fd` until `deadline` (none: for ever); false when the time ran out.
bool Await(int fd, short events, std::optional<Clock::time_point> deadline) {
    for (;;) {
        int timeout = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            if (left.count() <= 0) return false;
            timeout = static_cast<int>(left.count());
        }
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, timeout);
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return true;  // the next call says what is wrong
    }
}

enum class Io { Done, Closed, Late };

Io SendAll(int fd, const std::string& bytes, std::optional<Clock::time_point> deadline) {
    for (size_t sent = 0; sent < bytes.size();) {
        if (!Await(fd, POLLOUT, deadline)) return Io::Late;
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return Io::Closed;
        sent += static_cast<size_t>(n);
    }
    return Io::Done;
}

Io ReceiveAll(int fd, char* into, size_t size, std::optional<Clock::time_point> deadline) {
    for (size_t got = 0; got < size;) {
        if (!Await(fd, POLLIN, deadline)) return Io::Late;
        const ssize_t n = ::recv(fd, into + got, size - got, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return Io::Closed;
        got += static_cast<size_t>(n);
    }
    return Io::Done;
}

std::string BigEndian(uint32_t n) {
    return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
            static_cast<char>(n)};
}

std::string Framed(const std::string& payload) {
    return BigEndian(static_cast<uint32_t>(payload.size())) + payload;
}

Io ReceiveFrame(int fd, std::string& payload, std::optional<Clock::time_point> deadline) {
    unsigned char head[4];
    if (const Io io = ReceiveAll(fd, reinterpret_cast<char*>(head), 4, deadline); io != Io::Done)
        return io;
    const uint32_t n = uint32_t{head[0]} << 24 | uint32_t{head[1]} << 16 |
                       uint32_t{head[2]} << 8 | head[3];
    if (n > kMaxFrame) return Io::Closed;
    payload.resize(n);
    return ReceiveAll(fd, payload.data(), n, deadline);
}

nlohmann::json Refusal(const std::string& reason) {
    return {{"accepted", false}, {"reason", reason}};
}

}  // namespace

class VerifierPool::Child {
public:
    static std::unique_ptr<Child> Start(const std::filesystem::path& program) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            throw VerifierUnavailable(std::string("no channel for a replay: ") + std::strerror(errno));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pair[1], kVerifierChannel);
        // Nothing else of ours: a client's socket kept open in a child would stay open after
        // the services closed it, for as long as the child lives.
        posix_spawn_file_actions_addclosefrom_np(&actions, kVerifierChannel + 1);
        // The services block their stop signals in every thread; a child starts with none
        // blocked.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        const std::string path = program.string();
        char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("--verify-worker"),
                        nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(pair[1]);
        if (spawned != 0) {
            ::close(pair[0]);
            throw VerifierUnavailable("cannot run " + path + " for the replay: " +
                                      std::strerror(spawned));
        }
        return std::unique_ptr<Child>(new Child(pid, pair[0]));
    }

    ~Child() {
        ::close(fd_);
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }

    // The child's verdict on `request`; none when it died (`late`: or outlasted `deadline`).
    std::optional<std::string> Ask(const std::string& request, Clock::time_point deadline,
                                   bool& late) {
        Io io = SendAll(fd_, Framed(request), deadline);
        std::string answer;
        if (io == Io::Done) io = ReceiveFrame(fd_, answer, deadline);
        late = io == Io::Late;
        if (io != Io::Done) return std::nullopt;
        return answer;
    }

    int pid() const { return pid_; }

private:
    Child(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
    pid_t pid_;
    int fd_;
};

VerifierPool::VerifierPool(std::filesystem::path program, std::chrono::milliseconds deadline)
    : program_(std::move(program)), deadline_(deadline) {}

VerifierPool::~VerifierPool() = default;

std::unique_ptr<VerifierPool::Child> VerifierPool::Take() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto child = std::move(idle_.back());
            idle_.pop_back();
            return child;
        }
    }
    return Child::Start(program_);
}

nlohmann::json VerifierPool::Verify(const std::string& record, int32_t maxSeconds) {
    const std::string request = BigEndian(static_cast<uint32_t>(maxSeconds)) + record;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<Child> child = Take();
        bool late = false;
        const std::optional<std::string> answer =
            child->Ask(request, Clock::now() + deadline_, late);
        if (late)
            return Refusal("the replay took longer than " +
                           std::to_string(deadline_.count() / 1000) + " s");
        if (!answer) continue;  // that child is gone; a fresh one tries once more
        {
            std::lock_guard lock(mutex_);
            idle_.push_back(std::move(child));
        }
        nlohmann::json verdict = nlohmann::json::parse(*answer, nullptr, false);
        if (verdict.is_object() && verdict.contains("accepted")) return verdict;
        return Refusal("the replay ended without a verdict");
    }
    return Refusal("the replay ended without a verdict");
}

std::vector<int> VerifierPool::IdleChildren() {
    std::lock_guard lock(mutex_);
    std::vector<int> pids;
    for (const auto& child : idle_) pids.push_back(child->pid());
    return pids;
}

int VerifyWorker(int fd) {
    for (std::string request;;) {
        if (ReceiveFrame(fd, request, std::nullopt) != Io::Done) return 0;  // the services left
        if (request.size() < 4) return 2;
        replay::Expectation expected;
        const auto* head = reinterpret_cast<const unsigned char*>(request.data());
        expected.maxSeconds = uint32_t{head[0]} << 24 | uint32_t{head[1]} << 16 |
                              uint32_t{head[2]} << 8 | head[3];
        const replay::Verdict verdict = replay::Verify(std::string_view(request).substr(4), expected);
        if (SendAll(fd, Framed(replay::VerdictJson(verdict).dump()), std::nullopt) != Io::Done)
            return 0;
    }
}

}  // namespace services
