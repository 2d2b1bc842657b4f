#pragma once
// A throw-away HTTP server on 127.0.0.1 for tests: it answers the connections it gets, one
// canned reply each, in order; an empty reply holds the connection open without a word (a
// server that never answers). It lives no longer than its lifetime, whatever the client does.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testnet {

// A complete HTTP/1.1 response with that status and body.
std::string Reply(int status, const std::string& body = "", const std::string& extraHeaders = "");

// A port on 127.0.0.1 that nothing listens on (it was free a moment ago).
int ClosedPort();

class LocalHttpServer {
public:
    explicit LocalHttpServer(std::vector<std::string> replies,
                             std::chrono::milliseconds lifetime = std::chrono::seconds(5));
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path) const;
    // The request lines received so far ("GET /ping HTTP/1.1").
    std::vector<std::string> requests() const;

private:
    void Serve(std::vector<std::string> replies, std::chrono::steady_clock::time_point until);
    bool WaitReadable(int fd, std::chrono::steady_clock::time_point until) const;

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace testnet
