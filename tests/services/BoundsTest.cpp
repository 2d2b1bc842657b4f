// Reads and writes with a bound: a read past the answer's bound and a write past the player's
// quota are refused with 413 and a reason, and the refused write changes nothing.
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

using Json = nlohmann::json;

// Small bounds, so a test reaches them in one write.
class BoundsTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        services_ = std::make_unique<Services>(GetParam(), [](services::ServerOptions& o) {
            o.tree.maxReadBytes = 4000;
            o.tree.quotaLeaves = 300;
            o.tree.quotaBytes = 8000;
        });
        if (!services_->Ok()) GTEST_SKIP() << "PostgreSQL cannot run here: " << services_->WhyNot();
    }
    Services& S() { return *services_; }
    std::unique_ptr<Services> services_;
};

// {"k0": "vvvv...", ...}: `n` leaves of about `bytes` each in the answer.
Json Leaves(int n, size_t bytes, const std::string& prefix = "k") {
    Json value = Json::object();
    for (int i = 0; i < n; ++i) value[prefix + std::to_string(i)] = std::string(bytes - 8, 'v');
    return value;
}

TEST_P(BoundsTest, AReadPastTheBoundIsRefusedAndItsChildrenStillRead) {
    const auto [id, token] = S().Register();
    const std::string user = "/db/users/" + std::to_string(id);
    // 150 leaves of ~40 bytes: 6 kB of answer, past the 4 kB bound, within the quota.
    const Json big = Leaves(150, 40);
    ASSERT_EQ(S().Call("PUT", user + "/big.json", big.dump(), token).status, 200);

    for (const std::string& path : {user + "/big.json", user + ".json", std::string("/db/.json")}) {
        SCOPED_TRACE(path);
        const Reply whole = S().Call("GET", path, {}, token);
        if (path == "/db/.json" && whole.status == 403) continue;  // the root is not ours
        EXPECT_EQ(whole.status, 413) << whole.body.substr(0, 200);
        const std::string reason = whole.Json().value("error", "");
        EXPECT_NE(reason.find("shallow"), std::string::npos) << reason;
        EXPECT_EQ(whole.body.find('\n'), whole.body.size() - 1) << "one line";
    }
    const Reply keys = S().Call("GET", user + "/big.json?shallow=true", {}, token);
    ASSERT_EQ(keys.status, 200);
    EXPECT_EQ(keys.Json().size(), 150u);
    EXPECT_EQ(S().Call("GET", user + "/big/k7.json", {}, token).Json(), big["k7"]);

    // Just under the bound reads whole, however many objects hold the leaves.
    const Json nested = {{"a", Leaves(40, 40)}, {"b", {{"c", Leaves(40, 40)}}}};
    ASSERT_LT(nested.dump().size(), 4000u);
    ASSERT_EQ(S().Call("PUT", user + "/big.json", nested.dump(), token).status, 200);
    EXPECT_EQ(S().Call("GET", user + "/big.json", {}, token).Json(), nested);
}

TEST_P(BoundsTest, AWritePastThePlayersQuotaIsRefusedAndChangesNothing) {
    const auto [id, token] = S().Register();
    const auto [other, otherToken] = S().Register();
    const std::string user = "/db/users/" + std::to_string(id);
    ASSERT_EQ(S().Call("PUT", user + "/a.json", Leaves(200, 20).dump(), token).status, 200);
    const std::string before = S().Call("GET", user + ".json?shallow=true", {}, token).body;

    const struct {
        const char* what;
        std::string method, path, body, reason;
    } refused[] = {
        {"past the values", "PUT", user + "/b.json", Leaves(101, 12).dump(), "300 values"},
        {"past the bytes", "PUT", user + "/b.json", Json(std::string(6000, 'x')).dump(),
         "8000 bytes"},
        {"a patch that adds up past it", "PATCH", user + ".json",
         Json{{"b", Leaves(60, 12)}, {"c", Leaves(60, 12)}}.dump(), "300 values"},
        {"a whole replacement past it", "PUT", user + ".json",
         Json{{"name", "me"}, {"a", Leaves(400, 9)}}.dump(), "300 values"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const Reply r = S().Call(c.method, c.path, c.body, token);
        EXPECT_EQ(r.status, 413) << r.body;
        EXPECT_NE(r.Json().value("error", "").find(c.reason), std::string::npos) << r.body;
        EXPECT_EQ(S().Call("GET", user + ".json?shallow=true", {}, token).body, before);
    }
    // Room made by replacing counts: 200 values become 250.
    EXPECT_EQ(S().Call("PUT", user + "/a.json", Leaves(250, 20).dump(), token).status, 200);
    // Another player's quota is their own.
    EXPECT_EQ(S().Call("PUT", "/db/users/" + std::to_string(other) + "/a.json",
                       Leaves(250, 20).dump(), otherToken)
                  .status,
              200);
}

SERVICES_ON_BOTH_STORES(BoundsTest);

}  // namespace
}  // namespace servicestest
