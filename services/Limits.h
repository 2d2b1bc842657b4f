#pragma once
// How often one client may do what costs the services the most: register (by client address,
// counted in this process), enter tournaments and report scores (by player, counted in the
// database, so every process on one database holds a player to the same count). Each is a
// token bucket: a burst at once, then a steady rate. Over a limit the answer is 429 with
// Retry-After.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "services/Http.h"

namespace services {

struct Rate {
    double perMinute = 0;  // 0: no limit
    double burst = 1;
};

// As made: no limits (the game's embedded services serve one player); cardivo-services
// starts from Served().
struct RequestLimits {
    Rate registrations;       // per client address
    Rate entries;             // per player
    Rate reports;             // per player
    size_t queuedReports = 0;  // a player's reports waiting for a replay at once (0: any)
    // The peers whose X-Forwarded-For names the client (a balancer in front); any other
    // peer is the client itself, whatever it says.
    std::set<std::string> trustedProxies;

    // What a server open to everybody needs: no player plays more than a few matches a
    // minute, and nobody registers more than a few players.
    static RequestLimits Served();
};

// The client a request counts against: the socket's peer, or for a trusted proxy the nearest
// address in its X-Forwarded-For that is not a trusted proxy too.
std::string ClientAddress(const HttpRequest& req, const std::set<std::string>& trustedProxies);

// Buckets in memory, by key; ones back to full are forgotten.
class Buckets {
public:
    explicit Buckets(Rate rate) : rate_(rate) {}
    // None when taken, else the milliseconds until a token is there.
    std::optional<int64_t> Take(const std::string& key, int64_t nowMs);

private:
    struct Bucket {
        double tokens;
        int64_t at;
    };
    Rate rate_;
    std::mutex mutex_;
    std::map<std::string, Bucket> buckets_;
    int64_t sweptAt_ = 0;
};

// Retry-After in whole seconds, at least one.
void SetRetryAfter(HttpResponse& res, int64_t waitMs);
// Fills `res` with the 429 answer: Retry-After and `reason`.
void TooMany(HttpResponse& res, int64_t waitMs, const std::string& reason);

}  // namespace services
