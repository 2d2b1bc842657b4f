// A report's sender sends again when its answer is lost or slow (the game's outbox does, while
// a replay takes its time): the very same report gets that report's one verdict, whether it is
// still being replayed or already decided, and is never replayed twice meanwhile; any other
// report of the entry stays refused.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "engine/Base64.h"
#include "services/Tournaments.h"
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;
constexpr const char* kAdmin = "operator-secret-token";

// The stand-in checker holds each replay until the test lets one through.
struct HeldChecker {
    std::mutex mutex;
    std::condition_variable cv;
    int allowed = 0;
    std::atomic<int> started{0};

    services::VerifyResult operator()(const services::ReportToVerify& r) {
        const int mine = started++;
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return allowed > mine; });
        // "seed score": the record proves the reported score of this tournament's deal.
        unsigned long long seed = 0;
        long score = 0;
        if (std::sscanf(r.record.c_str(), "%llu %ld", &seed, &score) != 2)
            return {services::VerifyResult::Kind::Malformed, "not a text record"};
        if (seed != r.seed || score != r.score)
            return {services::VerifyResult::Kind::Refused, "another score"};
        return {services::VerifyResult::Kind::Accepted, ""};
    }
    void Release() {
        {
            std::lock_guard lock(mutex);
            ++allowed;
        }
        cv.notify_all();
    }
    void WaitStarted(int n) {
        for (int i = 0; i < 500 && started < n; ++i) std::this_thread::sleep_for(5ms);
    }
};

class ReportResendTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        services_ = std::make_unique<Services>(GetParam(), [&](services::ServerOptions& o) {
            o.tournaments.adminToken = kAdmin;
            o.tournaments.reportWait = 1500ms;
            o.verifyWorkers = 1;
            o.verifier = [this](const services::ReportToVerify& r) { return checker_(r); };
        });
        if (!services_->Ok()) GTEST_SKIP() << "PostgreSQL cannot run here: " << services_->WhyNot();
        ASSERT_EQ(S().Call("POST", "/tournaments",
                           Json{{"id", "cup"},
                                {"startsAt", services::UtcText(services::NowMs() - 5000)},
                                {"endsAt", services::UtcText(services::NowMs() + 600000)}}
                               .dump(),
                           kAdmin)
                      .status,
                  201);
    }
    void TearDown() override {
        // Whatever a failed check left held goes through, so the services can stop.
        for (int i = 0; i < 8; ++i) checker_.Release();
    }
    Services& S() { return *services_; }
    // A new entrant: their token and the deal's seed.
    std::pair<std::string, std::string> Entrant() {
        const std::string token = S().Register().second;
        const Reply entered = S().Call("POST", "/tournaments/cup/entries", "", token);
        EXPECT_EQ(entered.status, 200) << entered.body;
        return {token, entered.Json().value("seed", "")};
    }
    Reply Send(const std::string& token, int32_t score, const std::string& record) {
        return S().Call("POST", "/tournaments/cup/reports",
                        Json{{"score", score}, {"record", engine::EncodeBase64(record)}}.dump(),
                        token);
    }
    size_t OnBoard() { return S().Call("GET", "/tournaments/cup.json").Json()["standings"].size(); }

    HeldChecker checker_;
    std::unique_ptr<Services> services_;
};

TEST_P(ReportResendTest, AResendWhileItsReplayRunsGetsTheSameVerdictAndAnotherReportDoesNot) {
    const auto [token, seed] = Entrant();
    const std::string honest = seed + " 700";
    auto first = std::async(std::launch::async, [&] { return Send(token, 700, honest); });
    checker_.WaitStarted(1);
    auto resend = std::async(std::launch::async, [&] { return Send(token, 700, honest); });
    std::this_thread::sleep_for(100ms);

    // Another record of the same entry, or the same record with another score, while the
    // first is replayed: a second report.
    for (const auto& [score, record] : {std::pair{900, seed + " 900"}, std::pair{900, honest}}) {
        const Reply other = Send(token, score, record);
        EXPECT_EQ(other.status, 409) << other.body;
        EXPECT_NE(other.body.find("being verified"), std::string::npos) << other.body;
    }
    checker_.Release();
    const Reply a = first.get(), b = resend.get();
    for (const Reply* r : {&a, &b}) {
        ASSERT_EQ(r->status, 200) << r->body;
        EXPECT_EQ(r->Json()["rank"], 1);
        EXPECT_EQ(r->Json()["score"], 700);
    }
    EXPECT_EQ(checker_.started, 1) << "one replay for both";

    // Decided: the same report again gets its verdict again, any other stays refused.
    const Reply again = Send(token, 700, honest);
    EXPECT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.Json()["rank"], 1);
    const Reply changed = Send(token, 900, seed + " 900");
    EXPECT_EQ(changed.status, 409);
    EXPECT_EQ(changed.Json()["reported"], 700);
    EXPECT_EQ(checker_.started, 1);
    EXPECT_EQ(OnBoard(), 1u);
}

TEST_P(ReportResendTest, AVerdictNobodyWaitsForAnyMoreStillCountsAndTheResendGetsIt) {
    const auto [token, seed] = Entrant();
    const std::string honest = seed + " 450";
    // The replay outlasts the request's wait: "try again later", and the replay goes on.
    const Reply early = Send(token, 450, honest);
    EXPECT_EQ(early.status, 503) << early.body;
    EXPECT_NE(early.body.find("try again later"), std::string::npos) << early.body;
    EXPECT_EQ(OnBoard(), 0u);
    checker_.Release();
    for (int i = 0; i < 200 && OnBoard() == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(OnBoard(), 1u) << "the accepted score is stored without its sender";
    const Reply resend = Send(token, 450, honest);
    EXPECT_EQ(resend.status, 200) << resend.body;
    EXPECT_EQ(resend.Json()["rank"], 1);
    EXPECT_EQ(checker_.started, 1);

    // A refusal is no result: the same report is replayed again and refused again.
    const auto [cheat, cheatSeed] = Entrant();
    for (int i = 0; i < 2; ++i) {
        checker_.Release();
        const Reply refused = Send(cheat, 5000, cheatSeed + " 400");
        EXPECT_EQ(refused.status, 422) << refused.body;
    }
    EXPECT_EQ(checker_.started, 3);
    EXPECT_EQ(OnBoard(), 1u);
}

SERVICES_ON_BOTH_STORES(ReportResendTest);

}  // namespace
}  // namespace servicestest
