// Player registration: identifiers 0, 1, 2 ... handed out one by one however many ask at once.
#include <algorithm>
#include <mutex>
#include <set>
#include <thread>

#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

// Adds nothing to its base but gives these tests a suite name of their own to instantiate.
class RegistrationTest : public ServicesTest {};

TEST_P(RegistrationTest, OverlappingRegistrationsGetDistinctIdentifiersInOrder) {
    constexpr int kPlayers = 100;
    std::mutex mutex;
    std::vector<int64_t> ids;
    std::set<std::string> tokens;
    std::vector<std::thread> threads;
    for (int i = 0; i < kPlayers; ++i)
        threads.emplace_back([&] {
            // The request is made before the lock is taken, so registrations overlap and only the
            // collecting is serialised.
            const Reply r = S().Call("POST", "/players", "{}");
            std::lock_guard lock(mutex);
            // Reading an identifier from an error answer could throw, and an exception leaving a
            // thread ends the whole program.
            if (r.status != 200) {
                ADD_FAILURE() << "registration answered " << r.status << " " << r.body;
                return;
            }
            ids.push_back(r.Json()["id"].get<int64_t>());
            tokens.insert(r.Json()["token"].get<std::string>());
        });
    // After the joins the results can be read without the mutex.
    for (auto& t : threads) t.join();
    // Answers arrive in any order. Sorted, they must be exactly 0 to 99, which shows up gaps and
    // duplicates alike.
    std::sort(ids.begin(), ids.end());
    std::vector<int64_t> expected(kPlayers);
    for (int i = 0; i < kPlayers; ++i) expected[i] = i;
    EXPECT_EQ(ids, expected);
    // A set drops duplicates, so a token given twice would leave fewer than 100.
    EXPECT_EQ(tokens.size(), static_cast<size_t>(kPlayers));
    for (const auto& token : tokens) EXPECT_EQ(token.size(), 64u);

    const Reply count = S().Call("GET", "/db/users.json?shallow=true");
    EXPECT_EQ(count.Json().size(), static_cast<size_t>(kPlayers));
    // Counting starts at 0, so after 100 players the next identifier is 100.
    EXPECT_EQ(S().Register().first, kPlayers);
}

TEST_P(RegistrationTest, WritesTheNameAndTheServicesDay) {
    const Reply plain = S().Call("POST", "/players", "{}");
    ASSERT_EQ(plain.status, 200);
    EXPECT_EQ(plain.contentType, "application/json");
    const auto first = plain.Json();
    const Reply named = S().Call("POST", "/players", R"({"name": "Ada"})");
    const auto second = named.Json();
    // Without a name, the player's identifier is stored as text in its place.
    EXPECT_EQ(S().Call("GET", "/db/users/0.json", {}, first["token"]).Json(),
              nlohmann::json::parse(R"({"name": "0", "registration": "2024-03-07"})"));
    EXPECT_EQ(S().Call("GET", "/db/users/1/name.json", {}, second["token"]).Json(), "Ada");
}

SERVICES_ON_BOTH_STORES(RegistrationTest);

}  // namespace
}  // namespace servicestest
