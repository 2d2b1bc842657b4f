#include "services/Metrics.h"

#include <cstdio>

namespace services {
namespace {

// A label's value: backslash, quote and line break escaped as the text format wants.
std::string Label(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

constexpr const char* kVerdicts[] = {"accepted", "malformed", "refused", "unavailable"};

}  // namespace

Metrics::Metrics(std::vector<std::string> routes) : routes_(std::move(routes)) {
    for (size_t i = 0; i < kShards; ++i) shards_.push_back(std::make_unique<Shard>(routes_.size() + 1));
}

Metrics::~Metrics() = default;

Metrics::Shard& Metrics::Mine() {
    static std::atomic<size_t> threads{0};
    thread_local const size_t shard = threads.fetch_add(1, std::memory_order_relaxed) % kShards;
    return *shards_[shard];
}

void Metrics::Request(int route, int status, std::chrono::nanoseconds took, bool storageFailed) {
    Shard& s = Mine();
    const size_t index =
        route >= 0 && static_cast<size_t>(route) < routes_.size() ? route : routes_.size();
    Route& r = s.routes[index];
    if (status >= kFirstStatus && status < kFirstStatus + kStatuses)
        r.byStatus[status - kFirstStatus].fetch_add(1, std::memory_order_relaxed);
    const double seconds = std::chrono::duration<double>(took).count();
    size_t bucket = 0;
    while (bucket < kBuckets.size() && seconds > kBuckets[bucket]) ++bucket;
    r.buckets[bucket].fetch_add(1, std::memory_order_relaxed);
    r.nanoseconds.fetch_add(static_cast<uint64_t>(took.count()), std::memory_order_relaxed);
    if (storageFailed) s.storageFailures.fetch_add(1, std::memory_order_relaxed);
}

void Metrics::Verdict(VerifyResult::Kind kind) {
    const auto i = static_cast<size_t>(kind);
    if (i < std::size(kVerdicts)) Mine().verdicts[i].fetch_add(1, std::memory_order_relaxed);
}

std::string Metrics::Text(const Gauges& gauges) const {
    auto sum = [&](auto pick) {
        uint64_t total = 0;
        for (const auto& s : shards_) total += pick(*s).load(std::memory_order_relaxed);
        return total;
    };
    std::string out;
    auto labels = [&](size_t route) {
        if (route >= routes_.size()) return std::string("method=\"\",route=\"\"");
        const std::string& name = routes_[route];
        const size_t space = name.find(' ');
        return "method=\"" + Label(name.substr(0, space)) + "\",route=\"" +
               Label(name.substr(space + 1)) + "\"";
    };

    out += "# HELP cardivo_http_requests_total Requests answered, by route and status.\n"
           "# TYPE cardivo_http_requests_total counter\n";
    for (size_t route = 0; route <= routes_.size(); ++route)
        for (int status = 0; status < kStatuses; ++status)
            if (const uint64_t n = sum([&](const Shard& s) -> const std::atomic<uint64_t>& {
                    return s.routes[route].byStatus[status];
                }))
                out += "cardivo_http_requests_total{" + labels(route) + ",status=\"" +
                       std::to_string(status + kFirstStatus) + "\"} " + std::to_string(n) + "\n";

    out += "# HELP cardivo_http_request_duration_seconds From a request read to its answer made, "
           "by route.\n"
           "# TYPE cardivo_http_request_duration_seconds histogram\n";
    for (size_t route = 0; route <= routes_.size(); ++route) {
        uint64_t cumulative = 0;
        std::string lines;
        for (size_t b = 0; b <= kBuckets.size(); ++b) {
            cumulative += sum([&](const Shard& s) -> const std::atomic<uint64_t>& {
                return s.routes[route].buckets[b];
            });
            lines += "cardivo_http_request_duration_seconds_bucket{" + labels(route) + ",le=\"" +
                     (b < kBuckets.size() ? Number(kBuckets[b]) : std::string("+Inf")) + "\"} " +
                     std::to_string(cumulative) + "\n";
        }
        if (cumulative == 0) continue;
        const uint64_t ns = sum([&](const Shard& s) -> const std::atomic<uint64_t>& {
            return s.routes[route].nanoseconds;
        });
        out += lines;
        out += "cardivo_http_request_duration_seconds_sum{" + labels(route) + "} " +
               Number(static_cast<double>(ns) / 1e9) + "\n";
        out += "cardivo_http_request_duration_seconds_count{" + labels(route) + "} " +
               std::to_string(cumulative) + "\n";
    }

    out += "# HELP cardivo_http_open_connections Client connections open now.\n"
           "# TYPE cardivo_http_open_connections gauge\n"
           "cardivo_http_open_connections " +
           std::to_string(gauges.openConnections) + "\n";
    out += "# HELP cardivo_http_queued_requests Requests waiting for a worker now.\n"
           "# TYPE cardivo_http_queued_requests gauge\n"
           "cardivo_http_queued_requests " +
           std::to_string(gauges.queuedRequests) + "\n";
    out += "# HELP cardivo_storage_errors_total Requests the store failed (answered 503).\n"
           "# TYPE cardivo_storage_errors_total counter\n"
           "cardivo_storage_errors_total " +
           std::to_string(sum([](const Shard& s) -> const std::atomic<uint64_t>& {
               return s.storageFailures;
           })) +
           "\n";
    out += "# HELP cardivo_reports_verified_total Match records replayed, by verdict.\n"
           "# TYPE cardivo_reports_verified_total counter\n";
    for (size_t v = 0; v < std::size(kVerdicts); ++v)
        out += std::string("cardivo_reports_verified_total{verdict=\"") + kVerdicts[v] + "\"} " +
               std::to_string(sum([&](const Shard& s) -> const std::atomic<uint64_t>& {
                   return s.verdicts[v];
               })) +
               "\n";
    return out;
}

}  // namespace services
