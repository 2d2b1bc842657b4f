#pragma once
// Counters for an operator's scraper, written as Prometheus text: requests by route and status,
// their durations as a histogram, storage failures and replay verdicts. Counting is a few relaxed
// atomic additions on one of several shards (a thread keeps to its shard), so the busiest route
// costs no lock and little cache traffic; a scrape adds the shards up.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/ReportVerifier.h"

namespace services {

class Metrics {
public:
    // `routes`: "METHOD pattern" by route index (HttpRouter::RouteNames).
    explicit Metrics(std::vector<std::string> routes);
    ~Metrics();

    // `route` -1: answered before routing (a refusal, or no such address).
    void Request(int route, int status, std::chrono::nanoseconds took, bool storageFailed);
    void Verdict(VerifyResult::Kind kind);

    struct Gauges {
        size_t openConnections = 0;
        size_t queuedRequests = 0;  // waiting for a worker
    };
    std::string Text(const Gauges& gauges) const;

    // Upper bounds of the duration buckets, in seconds; the last bucket is +Inf.
    static constexpr std::array<double, 15> kBuckets{0.0001, 0.00025, 0.0005, 0.001, 0.0025,
                                                     0.005,  0.01,    0.025,  0.05,  0.1,
                                                     0.25,   0.5,     1,      2.5,   10};

private:
    static constexpr int kFirstStatus = 100, kStatuses = 500;  // 100 ... 599
    static constexpr size_t kShards = 8;
    struct Route {
        std::array<std::atomic<uint64_t>, kStatuses> byStatus{};
        std::array<std::atomic<uint64_t>, kBuckets.size() + 1> buckets{};
        std::atomic<uint64_t> nanoseconds{0};
    };
    struct alignas(64) Shard {
        explicit Shard(size_t routes) : routes(routes) {}
        std::vector<Route> routes;  // one more than there are: the last is "no route"
        std::atomic<uint64_t> storageFailures{0};
        std::array<std::atomic<uint64_t>, 4> verdicts{};
    };
    Shard& Mine();

    std::vector<std::string> routes_;
    std::vector<std::unique_ptr<Shard>> shards_;
};

}  // namespace services
