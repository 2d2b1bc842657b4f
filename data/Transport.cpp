#include "data/Transport.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/Log.h"

namespace online {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWorkers = 4;

struct Job {
    std::weak_ptr<Call> call;
    std::function<HttpRequest()> make;
    Retry retry;
    std::function<void(HttpResponse&)> finish;
    int tries = 0;
    Clock::time_point due;
};

// What the workers share. The threads themselves belong to the TransportWorkers alive.
struct Pool {
    std::mutex mutex;  // guards everything here but `abandon`
    std::condition_variable wake;
    std::vector<Job> jobs;  // few at a time; the earliest due goes first
    std::vector<std::thread> workers;  // started and joined under the owner only
    bool owned = false;                // a TransportWorkers is alive
    bool stopping = false;
    std::atomic<bool> abandon{false};  // cuts exchanges short when stopping
};

// A global, not a function's static: the workers' owner is the TransportWorkers, this is only
// the queue between the callers and them.
Pool thePool;
Pool& pool() { return thePool; }

std::mutex pausesMutex;  // guards `pauses`
RetryPauses pauses;

// Takes the earliest due job, waiting for it; false once stopping.
bool NextJob(Pool& p, Job& out) {
    std::unique_lock<std::mutex> lock(p.mutex);
    while (!p.stopping) {
        auto earliest = p.jobs.end();
        for (auto it = p.jobs.begin(); it != p.jobs.end(); ++it)
            if (earliest == p.jobs.end() || it->due < earliest->due) earliest = it;
        if (earliest == p.jobs.end()) {
            p.wake.wait(lock);
        } else if (earliest->due > Clock::now()) {
            // A copy: the wait reads its deadline again on waking, when a retry pushed by
            // another worker may have moved the jobs.
            const Clock::time_point due = earliest->due;
            p.wake.wait_until(lock, due);
        } else {
            out = std::move(*earliest);
            p.jobs.erase(earliest);
            return true;
        }
    }
    return false;
}

void Work() {
    Pool& p = pool();
    HttpClient client;
    Job job;
    while (NextJob(p, job)) {
        if (job.call.expired()) continue;  // nobody waits for it any more
        ++job.tries;
        HttpRequest request = job.make();
        request.abandon = &p.abandon;
        HttpResponse response;
        if (request.url.empty()) {
            response.error = "the game has no services address";
        } else {
            response = client.Exchange(request);
            const bool again = job.retry == Retry::WhileUnreachable ||
                               (job.retry == Retry::AFewTimes && job.tries < 3);
            if (again && IsPassingFailure(response)) {
                job.due = Clock::now() + PauseAfter(response, job.tries + 1);
                std::lock_guard<std::mutex> lock(p.mutex);
                if (p.stopping) return;
                p.jobs.push_back(std::move(job));
                p.wake.notify_one();
                continue;
            }
        }
        if (job.call.expired()) continue;
        if (job.finish) job.finish(response);
        if (std::shared_ptr<Call> call = job.call.lock()) {
            call->Complete(std::move(response));
        }
    }
}

struct LogMailbox {
    std::mutex mutex;  // guards `lines`
    std::deque<engine::LogLine> lines;
};

// A global, not a function's static: it must outlive the senders that post to it while the
// program ends.
LogMailbox theMailbox;
LogMailbox& mailbox() { return theMailbox; }

void Post(engine::LogLevel level, std::string text) {
    LogMailbox& m = mailbox();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.lines.push_back({level, std::move(text)});
}

}  // namespace

bool IsPassingFailure(const HttpResponse& response) {
    if (!response.arrived) return true;
    return response.status >= 500 || response.status == 408 || response.status == 429;
}

RetryPauses CurrentRetryPauses() {
    std::lock_guard<std::mutex> lock(pausesMutex);
    return pauses;
}

void SetRetryPauses(RetryPauses value) {
    std::lock_guard<std::mutex> lock(pausesMutex);
    pauses = value;
}

std::chrono::milliseconds PauseBeforeTry(int tryNumber) {
    const RetryPauses p = CurrentRetryPauses();
    std::chrono::milliseconds pause = p.first;
    for (int i = 2; i < tryNumber && pause < p.longest; ++i) pause *= 2;
    return std::min(pause, p.longest);
}

std::chrono::milliseconds PauseAfter(const HttpResponse& response, int tryNumber) {
    const std::chrono::milliseconds pause = PauseBeforeTry(tryNumber);
    if (!response.retryAfter) return pause;
    return std::min<std::chrono::milliseconds>(
        std::max<std::chrono::milliseconds>(*response.retryAfter, pause), kLongestRetryAfter);
}

std::shared_ptr<const Call> Transport::Send(std::function<HttpRequest()> make, Retry retry,
                                            std::function<void(HttpResponse&)> finish) {
    auto call = std::make_shared<Call>();
    Pool& p = pool();
    std::unique_lock<std::mutex> lock(p.mutex);
    if (!p.owned) {
        lock.unlock();
        HttpResponse none;
        none.error = "the game is not running its network workers";
        if (finish) finish(none);
        call->Complete(std::move(none));
        return call;
    }
    if (p.workers.empty()) {
        p.stopping = false;
        p.abandon = false;
        for (int i = 0; i < kWorkers; ++i) p.workers.emplace_back(Work);
    }
    p.jobs.push_back(Job{call, std::move(make), retry, std::move(finish), 0, Clock::now()});
    p.wake.notify_one();
    return call;
}

TransportWorkers::TransportWorkers() {
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.owned) throw std::logic_error("the transport's workers already have an owner");
    p.owned = true;
}

TransportWorkers::~TransportWorkers() {
    Pool& p = pool();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.owned = false;
        p.stopping = true;
        p.abandon = true;
        p.jobs.clear();
        workers.swap(p.workers);
        p.wake.notify_all();
    }
    for (std::thread& t : workers) t.join();
}

namespace workerlog {
void Info(std::string text) { Post(engine::LogLevel::Info, std::move(text)); }
void Warning(std::string text) { Post(engine::LogLevel::Warning, std::move(text)); }
void Error(std::string text) { Post(engine::LogLevel::Error, std::move(text)); }

void Drain() {
    std::deque<engine::LogLine> lines;
    {
        LogMailbox& m = mailbox();
        std::lock_guard<std::mutex> lock(m.mutex);
        lines.swap(m.lines);
    }
    for (const engine::LogLine& line : lines) engine::Log::Write(line.level, line.text);
}
}  // namespace workerlog

}  // namespace online
