// Limits on what costs the services most, over real HTTP: a client address that registers too
// many players is turned away with 429 and Retry-After, while another address is not, and the
// refused registration takes no player identifier; a player's reports are limited in the
// replay queue and over time; behind a trusted balancer the client it names counts, and nobody
// else may name one.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

#include "engine/Base64.h"
#include "services/Limits.h"
#include "services/Tournaments.h"
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

Reply RegisterFrom(int port, const std::string& source) {
    return RawRequest(port,
                      "POST /players HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                      "Content-Length: 2\r\nConnection: close\r\n\r\n{}",
                      source);
}

TEST(Limits, ARegistrationFloodIsTurnedAwayFromItsAddressOnly) {
    // A token every 10 s, 3 at once.
    Services s(Backend::Sqlite, [](services::ServerOptions& o) { o.limits.registrations = {6, 3}; });
    for (int i = 0; i < 3; ++i) ASSERT_EQ(RegisterFrom(s.Port(), "127.0.0.1").status, 200) << i;
    const Reply over = RegisterFrom(s.Port(), "127.0.0.1");
    EXPECT_EQ(over.status, 429) << over.body;
    ASSERT_FALSE(over.retryAfter.empty());
    const int wait = std::stoi(over.retryAfter);
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 10);
    EXPECT_NE(over.Json().value("error", "").find("too many registrations"), std::string::npos)
        << over.body;
    EXPECT_EQ(over.body.find('\n'), over.body.size() - 1) << "one line";

    const Reply other = RegisterFrom(s.Port(), "127.0.0.2");
    ASSERT_EQ(other.status, 200) << other.body;
    EXPECT_EQ(other.Json().value("id", -1), 3) << "the refused registration took no identifier";
}

TEST(Limits, APlayersReportsAreLimitedInTheReplayQueueAndOverTime) {
    // Replays that wait for the test, so the first report stays in the queue.
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    std::atomic<bool> replaying{false};
    Services s(Backend::Sqlite, [&](services::ServerOptions& o) {
        o.tournaments.adminToken = "admin";
        o.tournaments.rollingMinutes = 0;
        o.limits.queuedReports = 1;
        o.limits.reports = {1, 2};
        o.verifier = [&](const services::ReportToVerify&) {
            replaying = true;
            gate.wait();
            return services::VerifyResult{services::VerifyResult::Kind::Accepted, ""};
        };
    });
    const std::string token = s.Register().second;
    for (const char* id : {"a", "b"}) {
        const nlohmann::json cup{{"id", id},
                                 {"startsAt", services::UtcText(services::NowMs() - 1000)},
                                 {"endsAt", services::UtcText(services::NowMs() + 3600000)}};
        ASSERT_EQ(s.Call("POST", "/tournaments", cup.dump(), "admin").status, 201);
        ASSERT_EQ(s.Call("POST", "/tournaments/" + std::string(id) + "/entries", "", token).status,
                  200);
    }
    const std::string report =
        nlohmann::json{{"score", 5}, {"record", engine::EncodeBase64("a record")}}.dump();
    auto first = std::async(std::launch::async,
                            [&] { return s.Call("POST", "/tournaments/a/reports", report, token); });
    while (!replaying) std::this_thread::yield();

    const Reply queued = s.Call("POST", "/tournaments/b/reports", report, token);
    EXPECT_EQ(queued.status, 429) << queued.body;
    EXPECT_FALSE(queued.retryAfter.empty());
    EXPECT_NE(queued.body.find("too many reports being verified"), std::string::npos)
        << queued.body;
    open.set_value();
    EXPECT_EQ(first.get().status, 200);

    // Two reports sent, a burst of two: the next waits about a minute.
    const Reply often = s.Call("POST", "/tournaments/b/reports", report, token);
    EXPECT_EQ(often.status, 429) << often.body;
    EXPECT_NE(often.body.find("too many reports of player"), std::string::npos) << often.body;
    EXPECT_GE(std::stoi(often.retryAfter.empty() ? "0" : often.retryAfter), 30);
}

TEST(Limits, TheClientIsThePeerUnlessATrustedProxyNamesIt) {
    const std::set<std::string> proxies = {"10.0.0.1", "10.0.0.2"};
    struct Case {
        const char* peer;
        const char* forwarded;  // nullptr: no header
        const char* client;
    } cases[] = {
        {"192.0.2.7", "198.51.100.1", "192.0.2.7"},   // anybody else names nobody
        {"10.0.0.1", nullptr, "10.0.0.1"},
        {"10.0.0.1", "198.51.100.1", "198.51.100.1"},
        // What the client wrote itself stands left of what our proxy heard.
        {"10.0.0.1", "203.0.113.9, 198.51.100.1", "198.51.100.1"},
        {"10.0.0.1", "198.51.100.1, 10.0.0.2", "198.51.100.1"},  // two proxies of ours
        {"10.0.0.1", "198.51.100.1,", "10.0.0.1"},                // malformed: the proxy counts
    };
    for (const Case& c : cases) {
        services::HttpRequest req;
        req.remoteAddress = c.peer;
        if (c.forwarded) req.headers.emplace("x-forwarded-for", c.forwarded);
        EXPECT_EQ(services::ClientAddress(req, proxies), c.client)
            << c.peer << " forwarding " << (c.forwarded ? c.forwarded : "nothing");
    }
}

}  // namespace
}  // namespace servicestest
