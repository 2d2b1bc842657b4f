// The outbox's file held by another connection (a second copy of the game, a backup tool): a
// write that cannot be kept waits in memory and goes once the file is free; a write the server
// answered but that cannot be taken out of the file is not sent again. A server that says when
// to come back (429 or 503 with Retry-After) is asked again no sooner, and no later than a cap.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/Addresses.h"
#include "data/Outbox.h"
#include "data/Transport.h"
#include "engine/Log.h"
#include "tests/data/LocalHttpServer.h"
#include "tests/harness/Harness.h"

namespace {

using namespace std::chrono_literals;

// Another connection to the folder's outbox file, holding its write lock while it lives.
class WriteLockHolder {
public:
    explicit WriteLockHolder(const std::string& folder) {
        EXPECT_EQ(sqlite3_open((folder + "/outbox.sqlite").c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
    }
    ~WriteLockHolder() { sqlite3_close(db_); }  // rolls back, letting the lock go
    WriteLockHolder(const WriteLockHolder&) = delete;
    WriteLockHolder& operator=(const WriteLockHolder&) = delete;

private:
    sqlite3* db_ = nullptr;
};

class Outbox : public ::testing::Test {
protected:
    Outbox() {
        online::outbox::SetDeliveryListener([this](const online::outbox::Delivery& d) {
            if (d.acknowledged) ++acknowledged_;
        });
    }
    ~Outbox() override {
        sending_.reset();
        online::outbox::SetDeliveryListener({});
        online::addresses::ForgetServices();
        online::SetRetryPauses(pauses_);
        online::workerlog::Drain();
    }
    // Our services: these answers, one to each request, in order.
    void Serve(std::vector<std::string> replies) {
        server_ = std::make_unique<testnet::LocalHttpServer>(std::move(replies), 30s);
        online::addresses::UseServices(server_->Url(""));
    }
    void Add(const std::string& body) {
        online::outbox::Add(folder_.path(), {"POST", "/reports", body});
    }
    size_t Stored() const { return online::outbox::Stored(folder_.path()).size(); }
    size_t Received() const { return server_->requests().size(); }
    // Waits (passing the sender's log lines on) until `done`, for a few seconds at most.
    static bool Until(const std::function<bool()>& done) {
        for (auto end = std::chrono::steady_clock::now() + 10s; !done();) {
            if (std::chrono::steady_clock::now() > end) return false;
            online::workerlog::Drain();
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    static bool Logged(const std::string& start) {
        for (const engine::LogLine& line : engine::Log::Captured())
            if (line.text.starts_with(start)) return true;
        return false;
    }

    harness::CapturedLog log_;
    harness::TempFolder folder_;
    std::optional<online::outbox::Sending> sending_{std::in_place};
    std::unique_ptr<testnet::LocalHttpServer> server_;
    std::atomic<int> acknowledged_{0};
    const online::RetryPauses pauses_ = online::CurrentRetryPauses();
};

TEST_F(Outbox, AWriteThatCannotBeKeptWaitsInMemoryAndGoesOnceTheFileIsFree) {
    Serve({testnet::Reply(200), testnet::Reply(200), testnet::Reply(200)});
    Add("1");  // makes the file
    ASSERT_TRUE(Until([&] { return Received() == 1 && Stored() == 0; }));
    {
        WriteLockHolder other(folder_.path());
        Add("2");
        EXPECT_TRUE(Until([] { return Logged("Outbox: 1 writes wait in memory, not yet kept"); }));
        EXPECT_EQ(Stored(), 1u);
        EXPECT_EQ(Received(), 1u);
    }
    ASSERT_TRUE(Until([&] { return Received() == 2 && Stored() == 0; }));
    EXPECT_EQ(acknowledged_, 2);
}

TEST_F(Outbox, AnAnsweredWriteThatCannotBeTakenOutOfTheFileIsNotSentAgain) {
    Serve({testnet::Reply(503), testnet::Reply(200), testnet::Reply(200)});
    online::SetRetryPauses({1000ms, 1000ms});
    Add("1");  // kept, sent, and put off by the server for a second
    ASSERT_TRUE(Until([&] { return Received() == 1; }));
    std::optional<WriteLockHolder> other;
    other.emplace(folder_.path());  // its next try is answered while the file is held
    EXPECT_TRUE(Until([] { return Logged("Outbox: the answered write to /reports is still in"); }));
    EXPECT_EQ(Received(), 2u);
    other.reset();
    ASSERT_TRUE(Until([&] { return Stored() == 0; }));
    EXPECT_EQ(Received(), 2u);
    EXPECT_EQ(acknowledged_, 1);
}

TEST_F(Outbox, AWriteTurnedAwayWithRetryAfterWaitsThatLongBeforeItsNextTry) {
    Serve({testnet::Reply(429, "{\"error\":\"too many reports\"}\n", "Retry-After: 2\r\n"),
           testnet::Reply(200)});
    online::SetRetryPauses({10ms, 10ms});  // on its own the outbox would try again at once
    Add("1");
    ASSERT_TRUE(Until([&] { return Received() == 1; }));
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Received(), 1u) << "tried again before the server's Retry-After";
    ASSERT_TRUE(Until([&] { return Received() == 2 && Stored() == 0; }));
    EXPECT_EQ(acknowledged_, 1);
}

TEST(RetryPause, TheServersRetryAfterIsHonouredWithinTheGrowingPauseAndTheCap) {
    const online::RetryPauses before = online::CurrentRetryPauses();
    online::SetRetryPauses({250ms, 8000ms});
    struct Case {
        std::optional<std::chrono::seconds> retryAfter;
        int tryNumber;
        std::chrono::milliseconds pause;
    } cases[] = {
        {std::nullopt, 2, 250ms},
        {std::nullopt, 4, 1000ms},
        {3s, 2, 3000ms},
        {1s, 6, 4000ms},  // the growing pause is longer: no hot loop on "Retry-After: 1"
        {std::chrono::hours(24), 2, online::kLongestRetryAfter},
    };
    for (const Case& c : cases) {
        online::HttpResponse response;
        response.arrived = true;
        response.status = 429;
        response.retryAfter = c.retryAfter;
        EXPECT_EQ(online::PauseAfter(response, c.tryNumber), c.pause)
            << (c.retryAfter ? c.retryAfter->count() : -1) << " s, try " << c.tryNumber;
    }
    online::SetRetryPauses(before);
}

}  // namespace
