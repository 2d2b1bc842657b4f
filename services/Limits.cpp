#include "services/Limits.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "services/HttpReplies.h"

namespace services {
namespace {

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

RequestLimits RequestLimits::Served() {
    RequestLimits served;
    served.registrations = {20, 5};
    served.entries = {30, 10};
    served.reports = {30, 10};
    served.queuedReports = 4;
    return served;
}

std::string ClientAddress(const HttpRequest& req, const std::set<std::string>& trustedProxies) {
    std::string client = req.remoteAddress;
    if (!trustedProxies.count(client)) return client;
    // Each proxy appends the address it heard from: read from the right, past our own.
    std::vector<std::string_view> hops;
    const auto [from, to] = req.headers.equal_range("X-Forwarded-For");
    for (auto it = from; it != to; ++it) {
        std::string_view list = it->second;
        for (size_t comma; (comma = list.find(',')) != std::string_view::npos;) {
            hops.push_back(Trimmed(list.substr(0, comma)));
            list.remove_prefix(comma + 1);
        }
        hops.push_back(Trimmed(list));
    }
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        if (hop->empty()) break;  // a malformed list: the proxy is all we know
        client = std::string(*hop);
        if (!trustedProxies.count(client)) break;
    }
    return client;
}

std::optional<int64_t> Buckets::Take(const std::string& key, int64_t nowMs) {
    if (rate_.perMinute <= 0) return std::nullopt;
    const double perMs = rate_.perMinute / 60000;
    std::lock_guard lock(mutex_);
    auto filled = [&](const Bucket& b) {
        return std::min(rate_.burst, b.tokens + static_cast<double>(std::max<int64_t>(0, nowMs - b.at)) * perMs);
    };
    // Now and then the full buckets go: a client that stopped costs nothing.
    if (nowMs - sweptAt_ > 60000) {
        sweptAt_ = nowMs;
        std::erase_if(buckets_, [&](const auto& kv) { return filled(kv.second) >= rate_.burst; });
    }
    Bucket& b = buckets_.try_emplace(key, Bucket{rate_.burst, nowMs}).first->second;
    b.tokens = filled(b);
    b.at = std::max(b.at, nowMs);
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return std::nullopt;
    }
    return static_cast<int64_t>(std::ceil((1 - b.tokens) / perMs));
}

void SetRetryAfter(HttpResponse& res, int64_t waitMs) {
    res.set_header("Retry-After", std::to_string(std::max<int64_t>(1, (waitMs + 999) / 1000)));
}

void TooMany(HttpResponse& res, int64_t waitMs, const std::string& reason) {
    SetRetryAfter(res, waitMs);
    Fail(res, 429, reason);
}

}  // namespace services
