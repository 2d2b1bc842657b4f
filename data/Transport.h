#pragma once
// The game's network work runs here, on a few worker threads, never in a frame. A caller hands
// over an exchange and gets a call back at once; the routine that waits on it looks at the call
// each frame and reads the response on the main thread once it is done. A read that cannot get
// through (nothing answers, or the server fails) is tried again with growing pauses until it
// gets an answer or its waiter has gone, so a dead connection never holds anything for good.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "data/Http.h"

namespace online {

class Call {
public:
    bool Done() const { return done_.load(std::memory_order_acquire); }
    // Only once Done.
    const HttpResponse& response() const { return response_; }
    // By the worker, once (callers hold the call as const).
    void Complete(HttpResponse response) {
        response_ = std::move(response);
        done_.store(true, std::memory_order_release);
    }

private:
    std::atomic<bool> done_{false};
    HttpResponse response_;
};

// Never: one try. AFewTimes: three tries (for work a player is shown waiting for).
// WhileUnreachable: until an answer comes or the waiter goes.
enum class Retry { Never, AFewTimes, WhileUnreachable };

// Whether an exchange's outcome is worth trying again: nothing came back, or the server said it
// could not serve just now.
bool IsPassingFailure(const HttpResponse& response);

// The pauses between tries: the first, doubling up to the longest.
struct RetryPauses {
    std::chrono::milliseconds first{250};
    std::chrono::milliseconds longest{8000};
};
RetryPauses CurrentRetryPauses();
void SetRetryPauses(RetryPauses pauses);
std::chrono::milliseconds PauseBeforeTry(int tryNumber);  // tryNumber 2 is the first retry
// The pause before another try after `response`: the server's Retry-After when it sent one
// (never less than the growing pause, never more than kLongestRetryAfter), else the growing one.
inline constexpr std::chrono::minutes kLongestRetryAfter{5};
std::chrono::milliseconds PauseAfter(const HttpResponse& response, int tryNumber);

class Transport {
public:
    // The request is built on the worker, just before each try: a services address may still be
    // waiting for its server to start. An empty url fails at once, without a retry (the game has
    // no services).
    // `finish`, when given, runs on the worker with the final response before the call is done
    // (work too slow for a frame: checking and storing a download).
    // With no TransportWorkers alive the call is done at once, with nothing sent.
    static std::shared_ptr<const Call> Send(std::function<HttpRequest()> make, Retry retry,
                                            std::function<void(HttpResponse&)> finish = {});
};

// The one owner of the transport's workers: a run of the game (app::GameRuntime), a replay and a
// test that sends each hold one. The workers start with the first call sent while it lives; when
// it goes, calls still queued are dropped and the workers are joined. One at a time.
class TransportWorkers {
public:
    TransportWorkers();
    ~TransportWorkers();
    TransportWorkers(const TransportWorkers&) = delete;
    TransportWorkers& operator=(const TransportWorkers&) = delete;
};

// Log lines from worker threads wait here until the main thread writes them between its frames,
// so they come in the order the game sees their outcomes.
namespace workerlog {
void Info(std::string text);
void Warning(std::string text);
void Error(std::string text);
// On the main thread.
void Drain();
}  // namespace workerlog

}  // namespace online
