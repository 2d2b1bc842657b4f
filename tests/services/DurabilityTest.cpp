// kill -9 during a load of writes: every write the services acknowledged is there after the
// restart. CARDIVO_DURABILITY_KILLS raises the number of kills for a longer run by hand.
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "tests/services/ServicesFixture.h"
#include "tests/services/ServicesProgram.h"

namespace servicestest {
namespace {

// Starts the services as a separate process, lets eight threads write to it, kills it mid-load and
// starts it again on the same data. Writers note each write answered with 200, and the next start
// must return all of those noted so far. The token from the first round is used throughout, so
// registration has to survive the kills as well.
class DurabilityTest : public testing::TestWithParam<Backend> {};

TEST_P(DurabilityTest, AcknowledgedWritesSurviveKillNine) {
    // Text that is not a number gives 0: the only round then checks and leaves without writing,
    // and the test fails for having no acknowledged writes.
    const char* env = std::getenv("CARDIVO_DURABILITY_KILLS");
    const int kills = env ? std::atoi(env) : 3;
    constexpr int kWriters = 8;
    TempFolder folder;
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data-dir",
                                     folder.Path().string()};
    if (GetParam() == Backend::Postgres) {
        std::string whyNot;
        PostgresCluster* cluster = PostgresCluster::Shared(whyNot);
        if (!cluster) GTEST_SKIP() << "PostgreSQL cannot run here: " << whyNot;
        args.insert(args.end(), {"--database", cluster->NewDatabase()});
    }

    std::string token;
    std::vector<std::pair<std::string, int>> acknowledged;  // key, value
    int lost = 0;
    // One more start than kills, since the last round only checks: 3 kills mean rounds 0 to 3.
    for (int round = 0; round <= kills; ++round) {
        ServicesProgram p(args);
        const int port = p.WaitListening();
        ASSERT_GT(port, 0);
        auto client = [port] {
            auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
            c->set_keep_alive(true);
            c->set_tcp_nodelay(true);
            return c;
        };
        if (round == 0) {
            const auto r = client()->Post("/players", "{}", "application/json");
            ASSERT_TRUE(r);
            token = nlohmann::json::parse(r->body)["token"];
        }
        const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
        // Everything acknowledged before this start is there.
        const auto all = client()->Get("/db/users/0/d.json", auth);
        ASSERT_TRUE(all);
        const auto stored = nlohmann::json::parse(all->body);
        // The whole list is checked at each start, so a write lost in round 0 of three kills
        // counts three times. Unacknowledged writes may be present or absent.
        for (const auto& [key, value] : acknowledged)
            if (!stored.is_object() || !stored.contains(key) || stored[key] != value) ++lost;
        if (round == kills) break;

        std::atomic<bool> stop = false;
        std::mutex mutex;
        std::vector<std::thread> writers;
        // `w` is copied because the loop changes it while threads start; everything captured by
        // reference outlives the join.
        for (int w = 0; w < kWriters; ++w)
            writers.emplace_back([&, w] {
                auto c = client();
                for (int n = 0; !stop; ++n) {
                    // Round, writer and counter make each key unique, such as "r1w2n7" holding 7,
                    // so no write replaces another.
                    const std::string key = "r" + std::to_string(round) + "w" + std::to_string(w) +
                                            "n" + std::to_string(n);
                    const auto r = c->Put(("/db/users/0/d/" + key + ".json").c_str(), auth,
                                          std::to_string(n), "application/json");
                    // Without a reply the write may or may not have been stored, so it is not
                    // noted.
                    if (!r) break;  // killed
                    if (r->status == 200) {
                        std::lock_guard lock(mutex);
                        acknowledged.emplace_back(key, n);
                    }
                }
            });
        // Varies the moment of the kill: 300, 397 and 494 ms for the first three rounds, and
        // always below 500.
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + 97 * round % 200));
        // The kill comes before `stop`, so it hits while the writers are still sending.
        p.Signal(SIGKILL);
        stop = true;
        for (auto& t : writers) t.join();
        EXPECT_EQ(p.Wait(), 128 + SIGKILL);
    }
    std::printf("writes acknowledged %zu, kills %d, writes lost %d\n", acknowledged.size(), kills,
                lost);
    EXPECT_GT(acknowledged.size(), 0u);
    EXPECT_EQ(lost, 0);
}

SERVICES_ON_BOTH_STORES(DurabilityTest);

}  // namespace
}  // namespace servicestest
