#pragma once
// HTTP(S) exchanges with hard time limits, so a dead or silent server costs at most a couple of
// seconds. Only http and https are spoken, redirects included.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace online {

struct HttpLimits {
    std::chrono::milliseconds connect{1500};
    std::chrono::milliseconds total{2000};
    size_t maxBody = 1 << 20;  // a longer response is refused, not truncated
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::string body;                  // sent as application/json when not empty
    std::vector<std::string> headers;  // "Name: value"
    HttpLimits limits;
    // When given and set, the exchange stops at once (the game is closing).
    const std::atomic<bool>* abandon = nullptr;
};

struct HttpResponse {
    bool arrived = false;  // a complete response came back (whatever its status)
    long status = 0;       // the HTTP status code when arrived
    std::string body;
    std::string error;  // why nothing arrived
    // The server's Retry-After (seconds, or a date made into seconds from now), when it sent one.
    std::optional<std::chrono::seconds> retryAfter;
};

// One client keeps its connection open between exchanges (one per worker thread).
// How the program makes exchanges: the game's backend is curl (data/curl); a program
// without one (the services' replays, which must see no network) answers every exchange with
// "this program has no network".
class HttpExchanger {
public:
    virtual ~HttpExchanger() = default;
    virtual HttpResponse Exchange(const HttpRequest& request) = 0;
};
using HttpExchangerMaker = std::unique_ptr<HttpExchanger> (*)();
// Set once by the program before its first exchange; workers read it.
void SetHttpExchangerMaker(HttpExchangerMaker maker);

// One client per thread: it keeps its connection open between exchanges.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpResponse Exchange(const HttpRequest& request);

private:
    std::unique_ptr<HttpExchanger> exchanger_;
};

HttpResponse HttpGet(const std::string& url, HttpLimits limits = {});

}  // namespace online
