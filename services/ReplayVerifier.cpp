#include "services/ReplayVerifier.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <nlohmann/json.hpp>

#include "replay/MatchRecord.h"
#include "replay/Verify.h"

extern char** environ;

namespace services {
namespace {

using Kind = VerifyResult::Kind;

// Writes all of `bytes` to `fd`; false when the reader went away.
bool WriteAll(int fd, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The child could not be started: no fault of the record, the sender may try again.
struct ChildUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The replay's verdict from `cardivo-services --verify -` run on the record: the JSON line it
// prints (anything else when the child ended without one). Throws ChildUnavailable when the
// child cannot be run.
nlohmann::json VerifyInChild(const std::filesystem::path& program, const std::string& record) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) throw ChildUnavailable("no pipe for the replay");
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]), ::close(in[1]);
        throw ChildUnavailable("no pipe for the replay");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("--verify"),
                    const_cast<char*>("-"), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(in[1]), ::close(out[0]);
        throw ChildUnavailable("cannot run " + path + " for the replay: " +
                               std::strerror(spawned));
    }
    // A child that dies early must not take the services with it through SIGPIPE.
    sigset_t pipeSignal, before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    WriteAll(in[1], record);
    ::close(in[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || answer.size() > 1 << 20) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    timespec none{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return nlohmann::json::parse(answer.substr(0, answer.find('\n')), nullptr, false);
}

VerifyResult Check(const std::filesystem::path& program, const ReportToVerify& r) {
    std::string reason;
    const std::optional<replay::MatchRecord> record = replay::Decode(r.record, reason);
    if (!record) return {Kind::Malformed, reason};
    // The cheap questions first: most tampering is plain here, and costs no replay.
    if (record->tournament != r.tournament)
        return {Kind::Refused, "the record is of tournament \"" + record->tournament + "\", not " +
                                   r.tournament};
    if (record->platformSeed != r.seed || record->engineSeed != r.engineSeed)
        return {Kind::Refused, "the record was dealt from another tournament's seed"};
    if (record->Seconds() > r.maxSeconds)
        return {Kind::Refused, "the record is longer than the tournament allows (" +
                                   std::to_string(static_cast<int>(record->Seconds())) + " s, at most " +
                                   std::to_string(r.maxSeconds) + " s)"};
    if (!record->claimed) return {Kind::Refused, "the record reports no score"};
    if (record->claimed->finalScore != r.score)
        return {Kind::Refused, "the reported score " + std::to_string(r.score) +
                                   " is not the record's " +
                                   std::to_string(record->claimed->finalScore)};
    replay::Expectation expected;
    expected.tournament = r.tournament;
    expected.platformSeed = r.seed;
    expected.engineSeed = r.engineSeed;
    expected.maxSeconds = r.maxSeconds;
    // Replays here take turns (another worker's replay is no game of ours to step aside for:
    // waiting for it costs less than starting a process); only a game running in this process
    // sends the record to a child.
    const replay::Verdict here = replay::VerifyRecord(*record, expected);
    if (!here.gameInProcess) {
        if (here.accepted) return {Kind::Accepted, ""};
        return {Kind::Refused, here.reason};
    }
    nlohmann::json verdict;
    try {
        verdict = VerifyInChild(program, r.record);
    } catch (const ChildUnavailable& e) {
        return {Kind::Unavailable, e.what()};
    }
    // A child that crashed or was killed proves nothing.
    if (!verdict.is_object() || !verdict.contains("accepted"))
        return {Kind::Refused, "the replay ended without a verdict"};
    if (verdict["accepted"] == true) return {Kind::Accepted, ""};
    return {Kind::Refused, verdict.value("reason", std::string("the replay refused it"))};
}

}  // namespace

std::filesystem::path ReplayProgram() {
    if (const char* set = std::getenv("CARDIVO_SERVICES_PROGRAM"); set && *set) return set;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("cardivo-services") : self.parent_path() / "cardivo-services";
}

ReportVerifier ReplayVerifier(std::filesystem::path program) {
    if (program.empty()) program = ReplayProgram();
    return [program](const ReportToVerify& r) { return Check(program, r); };
}

}  // namespace services
