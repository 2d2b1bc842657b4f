#include "tests/data/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testnet {
namespace {

using Clock = std::chrono::steady_clock;

int BoundSocket(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("cannot bind 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

std::string Reply(int status, const std::string& body, const std::string& extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
           extraHeaders + "\r\n" + body;
}

int ClosedPort() {
    int port = 0;
    close(BoundSocket(port));
    return port;
}

LocalHttpServer::LocalHttpServer(std::vector<std::string> replies,
                                 std::chrono::milliseconds lifetime) {
    listener_ = BoundSocket(port_);
    if (listen(listener_, 8) != 0) {
        close(listener_);
        throw std::runtime_error("cannot listen");
    }
    thread_ =
        std::thread(&LocalHttpServer::Serve, this, std::move(replies), Clock::now() + lifetime);
}

LocalHttpServer::~LocalHttpServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LocalHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// Waits in short slices so that the destructor's stop is seen soon.
bool LocalHttpServer::WaitReadable(int fd, Clock::time_point until) const {
    while (!stop_ && Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) return true;
    }
    return false;
}

void LocalHttpServer::Serve(std::vector<std::string> replies, Clock::time_point until) {
    for (const std::string& reply : replies) {
        if (!WaitReadable(listener_, until)) return;
        int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0) return;
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos && WaitReadable(connection, until)) {
            ssize_t got = recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, static_cast<size_t>(got));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request.substr(0, request.find("\r\n")));
        }
        if (reply.empty()) {
            // Silent: keep the connection until the client gives up or the server stops.
            while (WaitReadable(connection, until))
                if (recv(connection, buffer, sizeof buffer, 0) <= 0) break;
        } else {
            send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
        close(connection);
    }
}

}  // namespace testnet
