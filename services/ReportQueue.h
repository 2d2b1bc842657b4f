#pragma once
// Replays run here, on threads of their own, never on the threads that answer requests. The
// queue has a fixed length: a report that finds it full is turned away at once (the caller
// answers "try again later"), so a flood of reports cannot pile up work or hold every request
// thread. One player's reports in it at once are limited too, so one player's flood cannot
// take every place.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "services/ReportVerifier.h"

namespace services {

class ReportQueue {
public:
    // `perPlayer`: one player's reports queued or being replayed at once (0: no limit).
    ReportQueue(ReportVerifier verifier, size_t workers, size_t capacity, size_t perPlayer = 0);
    ~ReportQueue();
    ReportQueue(const ReportQueue&) = delete;
    ReportQueue& operator=(const ReportQueue&) = delete;

    using Decided = std::function<void(VerifyResult)>;
    // Queues the report; `decided` gets its verdict on a worker, whether or not anybody still
    // waits for it. Unless Yes (the queue is full or stopping, or the player has their most
    // reports in it), nothing will be called.
    enum class Queued { Yes, Full, PlayerFull };
    Queued Submit(ReportToVerify report, Decided decided);

private:
    struct Job {
        ReportToVerify report;
        Decided decided;
    };
    void Work();

    ReportVerifier verifier_;
    size_t capacity_;
    size_t perPlayer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::map<int64_t, size_t> byPlayer_;  // reports queued or being replayed
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace services
