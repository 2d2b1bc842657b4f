#pragma once
// Replays in long-lived child processes: each runs `cardivo-services --verify-worker`, reads
// one record at a time from a socket pair and answers its verdict on it, so a report costs a
// replay, not a process start, and a replay that crashes takes only its own child with it. The
// children's standard output and error go nowhere: the game's own chatter during a replay is
// no line of the services' log.
//
// On the channel each message is a 4-byte big-endian length and that many bytes: a record's
// game-time limit (4 bytes, big-endian) and bytes one way, the verdict's JSON (as `--verify` prints it) the other.
#include <chrono>
#include <filesystem>
#include <memory>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace services {

// No child could be started: no fault of the record; the sender may try again later.
struct VerifierUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class VerifierPool {
public:
    // `deadline`: the longest one record's replay may take before its child is killed.
    VerifierPool(std::filesystem::path program, std::chrono::milliseconds deadline);
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    // The verdict of an idle child (one is started when none is idle; callers at once get
    // children of their own). A child that dies on the record is replaced and the record tried
    // once more on the new one, so an outside kill costs nothing; a record that ends two
    // children, or outlasts the deadline, gets a verdict object with "accepted": false and the
    // reason. Throws VerifierUnavailable when no child starts.
    // `maxSeconds`: the most game time the record may span.
    nlohmann::json Verify(const std::string& record, int32_t maxSeconds);

    // The children's process ids, idle ones only (for tests that kill one).
    std::vector<int> IdleChildren();

    class Child;

private:
    std::unique_ptr<Child> Take();

    std::filesystem::path program_;
    std::chrono::milliseconds deadline_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Child>> idle_;
};

// The child's side: answers records on `fd` until it closes. Returns the exit status.
int VerifyWorker(int fd);

// The descriptor a child reads and answers on.
inline constexpr int kVerifierChannel = 3;

}  // namespace services
