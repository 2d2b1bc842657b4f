#include "services/ReportQueue.h"

#include <algorithm>
#include <exception>

namespace services {

ReportQueue::ReportQueue(ReportVerifier verifier, size_t workers, size_t capacity,
                         size_t perPlayer)
    : verifier_(std::move(verifier)), capacity_(capacity), perPlayer_(perPlayer) {
    for (size_t i = 0; i < std::max<size_t>(workers, 1); ++i)
        workers_.emplace_back([this] { Work(); });
}

ReportQueue::~ReportQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
}

ReportQueue::Queued ReportQueue::Submit(ReportToVerify report, Decided decided) {
    std::lock_guard lock(mutex_);
    if (stopping_ || jobs_.size() >= capacity_) return Queued::Full;
    if (perPlayer_ && byPlayer_[report.player] >= perPlayer_) return Queued::PlayerFull;
    ++byPlayer_[report.player];
    jobs_.push_back(Job{std::move(report), std::move(decided)});
    wake_.notify_one();
    return Queued::Yes;
}

void ReportQueue::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            // Reports still queued at the end are verified: their senders are waiting.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        VerifyResult result;
        try {
            if (verifier_) {
                result = verifier_(job.report);
            } else {
                result.reason = "these services cannot verify scores";
            }
        } catch (const std::exception& e) {
            result = {VerifyResult::Kind::Malformed, std::string("the record cannot be read: ") +
                                                         e.what()};
        }
        {
            std::lock_guard lock(mutex_);
            if (const auto it = byPlayer_.find(job.report.player); it != byPlayer_.end() && --it->second == 0)
                byPlayer_.erase(it);
        }
        job.decided(std::move(result));
    }
}

}  // namespace services
