// Answers that say what happened: numbers a JSON reader could not keep are refused with their
// reason rather than rounded, or failed as if storage had failed.
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

using Json = nlohmann::json;

class TruthfulAnswersTest : public ServicesTest {};

TEST_P(TruthfulAnswersTest, NumbersAreKeptExactlyOrRefusedWithTheirReason) {
    const auto [id, token] = S().Register();
    const std::string leaf = "/db/users/" + std::to_string(id) + "/n.json";
    ASSERT_EQ(S().Call("PUT", leaf, "7", token).status, 200);
    const struct {
        const char* sent;
        const char* reason;  // empty: stored, and read back as `back`
        const char* back;
    } cases[] = {
        {"1e400", "too large for a double", ""},
        {"-1e400", "too large for a double", ""},
        {"9223372036854775808", "beyond ±2^53", ""},  // 2^63
        {"-9223372036854775809", "beyond ±2^53", ""},
        {"9007199254740993", "beyond ±2^53", ""},  // 2^53 + 1
        {"-9007199254740993", "beyond ±2^53", ""},
        {"123456789012345678901234567890", "beyond ±2^53", ""},
        {"1e-400", "too small for a double", ""},
        {R"({"a": [1, 18446744073709551615]})", "beyond ±2^53", ""},
        {"9007199254740992", "", "9007199254740992"},
        {"-9007199254740992", "", "-9007199254740992"},
        {"-0", "", "0"},
        {"-0.0", "", "0.0"},
        {"0e-400", "", "0.0"},
        {"1.5e300", "", "1.5e+300"},
        {"5e-324", "", "5e-324"},
        {"0.1", "", "0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        const Reply put = S().Call("PUT", leaf, c.sent, token);
        const Reply got = S().Call("GET", leaf, {}, token);
        if (*c.reason) {
            EXPECT_EQ(put.status, 400) << put.body;
            EXPECT_NE(put.Json().value("error", "").find(c.reason), std::string::npos) << put.body;
            EXPECT_EQ(got.body, "7\n") << "nothing changed";
        } else {
            EXPECT_EQ(put.status, 200) << put.body;
            EXPECT_EQ(put.body, std::string(c.back) + "\n");
            EXPECT_EQ(got.body, std::string(c.back) + "\n");
            ASSERT_EQ(S().Call("PUT", leaf, "7", token).status, 200);
        }
    }
    const Reply patch = S().Call("PATCH", "/db/users/" + std::to_string(id) + ".json",
                                 R"({"n": 8, "m": 1e999})", token);
    EXPECT_EQ(patch.status, 400) << patch.body;
    EXPECT_EQ(S().Call("GET", leaf, {}, token).body, "7\n");
}

SERVICES_ON_BOTH_STORES(TruthfulAnswersTest);

}  // namespace
}  // namespace servicestest
