#pragma once
// Replays run here, on threads of their own, never on the threads that answer requests. The
// queue has a fixed length: a report that finds it full is turned away at once (the caller
// answers "try again later"), so a flood of reports cannot pile up work or hold every request
// thread.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "services/ReportVerifier.h"

namespace services {

class ReportQueue {
public:
    ReportQueue(ReportVerifier verifier, size_t workers, size_t capacity);
    ~ReportQueue();
    ReportQueue(const ReportQueue&) = delete;
    ReportQueue& operator=(const ReportQueue&) = delete;

    using Decided = std::function<void(VerifyResult)>;
    // Queues the report; `decided` gets its verdict on a worker, whether or not anybody still
    // waits for it. False when the queue is full (or stopping): nothing will be called.
    bool Submit(ReportToVerify report, Decided decided);

private:
    struct Job {
        ReportToVerify report;
        Decided decided;
    };
    void Work();

    ReportVerifier verifier_;
    size_t capacity_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace services
