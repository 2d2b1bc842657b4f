#pragma once
// One line per answered request, for the operator:
//   2027-01-05T02:40:00.123Z [access] 127.0.0.1 GET /db/users/3/name.json?shallow 200 15 0.041ms
// time (UTC), client address, method, path (a query's names only, never its values), status,
// body bytes and the time from the request read to its answer made. Tokens travel in a header,
// which is never written. Lines gather in memory on the request threads (a shard each, so they
// rarely meet) and a thread of the log's own writes them out several times a second, so a slow
// disk never holds a request; past a bound of unwritten lines, lines are dropped and counted.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "services/Http.h"

namespace services {

class AccessLog {
public:
    // `file` "-": standard error; otherwise appended to (made 0640). Throws std::runtime_error.
    explicit AccessLog(const std::string& file);
    ~AccessLog();  // writes what is left
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    void Line(const HttpRequest& request, int status, size_t bytes,
              std::chrono::nanoseconds took);
    // The same for a request refused before it was whole (method and path as far as known).
    void Line(std::string_view client, std::string_view method, std::string_view path, int status,
              size_t bytes, std::chrono::nanoseconds took);

private:
    static constexpr size_t kShards = 8;
    static constexpr size_t kMaxPending = 8u << 20;  // bytes a shard holds before it drops lines
    struct alignas(64) Shard {
        std::mutex mutex;
        std::string pending;
        uint64_t dropped = 0;
    };
    void Add(std::string line);
    void Writer();
    void WriteOut(const std::string& text);

    int fd_ = 2;
    bool ownsFd_ = false;
    std::vector<std::unique_ptr<Shard>> shards_;
    std::mutex stopMutex_;
    std::condition_variable stopWake_;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace services
