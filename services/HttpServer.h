#pragma once
// HTTP/1.1 over Boost.Beast and Asio: a few event-loop threads read and write every connection,
// so an idle or slow client costs a socket and a small buffer, never a thread. Quick requests are
// answered on the loop thread that read them; the others go to a fixed pool of worker threads
// (writes that wait for a disk sync, replays), whose queue has a bound, and the answer goes back
// to the loop to be written. Deadlines close connections that send a head too slowly, a body
// below a minimum rate, or nothing for too long between requests; caps on connections per client
// address and in total refuse the rest with a short 503.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "services/Http.h"

namespace services {

struct HttpLimits {
    std::chrono::milliseconds headTimeout{5000};   // from a request's first byte to its last header
    std::chrono::milliseconds idleTimeout{15000};  // keep-alive without a request, then closed
    size_t bodyBytesPerSecond = 16 * 1024;  // a body gets the head's time plus its length at this
    size_t maxConnections = 20000;
    size_t maxConnectionsPerAddress = 512;
    size_t workers = 64;       // threads that run requests
    size_t workQueue = 16384;  // requests waiting for a worker at most; past it 503
    size_t loopThreads = 0;    // threads of the event loop; 0: one a core
};

// An answer sent, for the access log and the metrics. A request refused before it was whole has
// no HttpRequest: then method and path are what had been read of them, or empty.
struct HttpExchange {
    const HttpRequest* request = nullptr;
    std::string_view client, method, path;
    int status = 0;
    size_t bytes = 0;               // the body's
    std::chrono::nanoseconds took{0};  // from the request read to its answer made
    bool storageFailed = false;
};

class HttpServer {
public:
    HttpServer(HttpLimits limits, const HttpRouter& router);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens (port 0: a free one); returns the port. Throws std::runtime_error.
    int Listen(const std::string& host, int port);
    // Requests for which this is true run on the loop's thread that read them, not on a
    // worker: those that take microseconds and never wait (no disk sync, no child program).
    void SetQuick(std::function<bool(const HttpRequest&)> quick);
    // Called on the thread that made each answer; set before Start.
    void SetObserver(std::function<void(const HttpExchange&)> observer);
    size_t OpenConnections() const;
    size_t QueuedRequests() const;
    // Starts the loop's threads and the workers; connections queued since Listen are served.
    void Start();
    // Stops accepting, lets running requests finish, closes every connection, joins all threads.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace services
