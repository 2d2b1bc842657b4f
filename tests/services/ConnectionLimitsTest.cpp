// The HTTP layer's deadlines and connection caps, on the wire: a head that dribbles in, a body
// below its rate and a kept-alive connection left idle are closed; connections past a cap are
// refused with a short 503; what stays within them is served.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

using namespace std::chrono_literals;

// One client socket, from a chosen loopback address.
class Wire {
public:
    Wire(int port, const char* from = "127.0.0.1") {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, from, &a.sin_addr);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Wire() { close(fd_); }
    bool Send(const std::string& text) {
        return connected_ && send(fd_, text.data(), text.size(), MSG_NOSIGNAL) ==
                                 static_cast<ssize_t>(text.size());
    }
    // What arrives within `wait`; `closed` tells whether the server closed its side.
    std::string Receive(std::chrono::milliseconds wait, bool* closed = nullptr) {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + wait;
        if (closed) *closed = false;
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{fd_, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (poll(&p, 1, static_cast<int>(std::max<int64_t>(1, left.count()))) <= 0) continue;
            char buffer[4096];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                if (closed) *closed = true;
                break;
            }
            got.append(buffer, static_cast<size_t>(n));
            // One whole answer with its body is enough for a caller that does not wait for the end.
            if (!closed && got.find("\r\n\r\n") != std::string::npos &&
                got.size() >= got.find("\r\n\r\n") + 4 + BodyLength(got))
                break;
        }
        return got;
    }

private:
    static size_t BodyLength(const std::string& answer) {
        const size_t at = answer.find("Content-Length: ");
        return at == std::string::npos ? 0 : std::stoul(answer.substr(at + 16));
    }
    int fd_ = -1;
    bool connected_ = false;
};

const std::string kPing = "GET /ping HTTP/1.1\r\nHost: x\r\n\r\n";

Services Limited(void (*adjust)(services::HttpLimits&)) {
    return Services(Backend::Sqlite,
                    [adjust](services::ServerOptions& options) { adjust(options.http); });
}

TEST(ConnectionLimitsTest, SlowAndIdleConnectionsAreClosedAtTheirDeadlines) {
    Services s = Limited([](services::HttpLimits& l) {
        l.headTimeout = 300ms;
        l.idleTimeout = 800ms;
        l.bodyBytesPerSecond = 1000;
    });
    const struct {
        const char* what;
        std::string sent;
    } slow[] = {
        {"a head that never ends", "GET /ping HTTP/1.1\r\nHost: x\r\n"},
        {"a body far below its rate", "PUT /db/x.json HTTP/1.1\r\nHost: x\r\nContent-Length: "
                                      "2000\r\n\r\n\"abc"},
        {"nothing at all", ""},
    };
    for (const auto& c : slow) {
        SCOPED_TRACE(c.what);
        Wire w(s.Port());
        ASSERT_TRUE(c.sent.empty() || w.Send(c.sent));
        bool closed = false;
        const std::string got = w.Receive(30s, &closed);
        EXPECT_TRUE(closed);
        EXPECT_EQ(got.find("200 OK"), std::string::npos) << got;
    }

    // Kept alive between requests closer together than the idle deadline; closed after it.
    Wire w(s.Port());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(w.Send(kPing));
        EXPECT_NE(w.Receive(10s).find("200 OK"), std::string::npos) << "request " << i;
        std::this_thread::sleep_for(200ms);
    }
    bool closed = false;
    w.Receive(30s, &closed);
    EXPECT_TRUE(closed);
    // A head sent in pieces within its deadline is answered.
    Wire pieces(s.Port());
    ASSERT_TRUE(pieces.Send("GET /pi"));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(pieces.Send("ng HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_NE(pieces.Receive(10s).find("200 OK"), std::string::npos);
}

TEST(ConnectionLimitsTest, ConnectionsPastACapAreRefusedWithRetryAfter) {
    Services s = Limited([](services::HttpLimits& l) {
        l.maxConnectionsPerAddress = 3;
        l.maxConnections = 5;
    });
    std::vector<std::unique_ptr<Wire>> held;
    auto open = [&](const char* from) {
        held.push_back(std::make_unique<Wire>(s.Port(), from));
        EXPECT_TRUE(held.back()->Send(kPing));
        return held.back()->Receive(10s);
    };
    const struct {
        const char* from;
        bool served;
        const char* reason;
    } cases[] = {
        {"127.0.0.1", true, ""},
        {"127.0.0.1", true, ""},
        {"127.0.0.1", true, ""},
        {"127.0.0.1", false, "too many connections from this address"},
        {"127.0.0.2", true, ""},
        {"127.0.0.2", true, ""},
        {"127.0.0.3", false, "too many connections"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " connection " + std::to_string(held.size() + 1));
        const std::string got = open(c.from);
        if (c.served) {
            EXPECT_NE(got.find("HTTP/1.1 200"), std::string::npos) << got;
        } else {
            EXPECT_NE(got.find("HTTP/1.1 503"), std::string::npos) << got;
            EXPECT_NE(got.find("Retry-After: "), std::string::npos) << got;
            EXPECT_NE(got.find(c.reason), std::string::npos) << got;
        }
    }
    // A closed connection makes room for a new one.
    held.erase(held.begin());
    std::string got;
    for (int i = 0; i < 100 && got.find("HTTP/1.1 200") == std::string::npos; ++i) {
        std::this_thread::sleep_for(20ms);
        Wire again(s.Port(), "127.0.0.1");
        again.Send(kPing);
        got = again.Receive(10s);
    }
    EXPECT_NE(got.find("HTTP/1.1 200"), std::string::npos) << got;
}

}  // namespace
}  // namespace servicestest
