// Several services on one PostgreSQL database, the way the back end grows past one machine:
// they share identifiers, tokens and data.
#include <set>
#include <thread>

#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

TEST(SharedDatabaseTest, TwoServersShareIdentifiersTokensAndData) {
    Services first(Backend::Postgres);
    if (!first.Ok()) GTEST_SKIP() << "PostgreSQL cannot run here: " << first.WhyNot();
    // The second server gets a data folder of its own beside the first's, so the database is what
    // they share.
    Services second(first.DataDir().parent_path() / "second", first.Database());

    std::vector<int64_t> ids(40);
    std::vector<std::thread> threads;
    for (int i = 0; i < 40; ++i)
        threads.emplace_back([&, i] { ids[i] = (i % 2 ? first : second).Register().first; });
    for (auto& t : threads) t.join();
    const std::set<int64_t> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), 40u);
    // Forty distinct numbers from 0 to 39 leave no gap, whichever server gave them.
    EXPECT_EQ(*distinct.begin(), 0);
    EXPECT_EQ(*distinct.rbegin(), 39);

    const auto [id, token] = first.Register();
    const std::string path = "/db/users/" + std::to_string(id) + "/crowns.json";
    ASSERT_EQ(first.Call("PUT", path, R"("4")", token).status, 200);
    // The token came from `first`. Writing on each side and reading on the other would show a
    // server answering from a stale copy of its own.
    EXPECT_EQ(second.Call("GET", path, {}, token).Json(), "4");
    EXPECT_EQ(second.Call("PUT", path, R"("5")", token).status, 200);
    EXPECT_EQ(first.Call("GET", path, {}, token).Json(), "5");
}

}  // namespace
}  // namespace servicestest
