// A store that fails under running services, made to fail from outside the way a real one does:
// it refuses writes (a full disk), or loses its table. The answers are 503 with
// Retry-After and a generic reason, never the driver's text, and the services recover by
// themselves once the store does.
#include <functional>

#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

constexpr const char* kSecret = "disk full in the test";

class StorageFailureTest : public ServicesTest {
protected:
    // 503, Retry-After, the generic reason only.
    static void ExpectUnavailable(const Reply& r, const httplib::Headers& headers) {
        EXPECT_EQ(r.status, 503) << r.body;
        EXPECT_TRUE(headers.count("Retry-After")) << r.body;
        EXPECT_EQ(r.Json().value("error", ""),
                  "the services' storage is unavailable; try again later");
        for (const char* driverText : {kSecret, "sqlite", "SQLITE", "tree_away", "relation",
                                       "database", "connection", "port"})
            EXPECT_EQ(r.body.find(driverText), std::string::npos) << r.body;
    }
    // The answer to `method` at `path`, with its headers, from a client of this test.
    std::pair<Reply, httplib::Headers> Ask(const std::string& method, const std::string& path,
                                           const std::string& body, const std::string& token) {
        httplib::Client c("127.0.0.1", S().Port());
        c.set_read_timeout(30, 0);
        httplib::Headers h = {{"Authorization", "Bearer " + token}};
        const auto r = method == "GET" ? c.Get(path, h) : c.Put(path, h, body, "application/json");
        if (!r) return {};
        return {Reply{r->status, r->body, r->get_header_value("Content-Type"), {}}, r->headers};
    }
};

TEST_P(StorageFailureTest, AFailingStoreIsA503WithRetryAfterAndTheServicesRecover) {
    const auto [id, token] = S().Register();
    const std::string leaf = "/db/users/" + std::to_string(id) + "/leaf.json";
    ASSERT_EQ(S().Call("PUT", leaf, "1", token).status, 200);
    const bool sqlite = S().Database().empty();

    const struct {
        const char* what;
        bool readsFail;
        std::function<std::function<void()>()> fail;  // makes it fail; returns the mending
    } failures[] = {
        {"writes refused", false,
         [&]() -> std::function<void()> {
             OnStore(S(), sqlite ? std::string("CREATE TRIGGER refuse BEFORE INSERT ON tree BEGIN "
                                               "SELECT RAISE(ABORT, '") +
                                       kSecret + "'); END"
                                 : std::string("CREATE FUNCTION refuse() RETURNS trigger "
                                               "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION '") +
                                       kSecret +
                                       "'; END $$; CREATE TRIGGER refuse BEFORE INSERT OR DELETE "
                                       "ON tree FOR EACH ROW EXECUTE FUNCTION refuse()");
             return [&] {
                 OnStore(S(), sqlite ? "DROP TRIGGER refuse"
                                     : "DROP TRIGGER refuse ON tree; DROP FUNCTION refuse()");
             };
         }},
        // Statements prepared before are checked again against the store's tables on their
        // next use, so they fail too.
        {"the table gone", true,
         [&]() -> std::function<void()> {
             OnStore(S(), "ALTER TABLE tree RENAME TO tree_away");
             return [&] { OnStore(S(), "ALTER TABLE tree_away RENAME TO tree"); };
         }},
    };
    int value = 1;
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        std::function<void()> mend = f.fail();
        {
            const auto [put, headers] = Ask("PUT", leaf, "2", token);
            ExpectUnavailable(put, headers);
        }
        {
            const auto [got, headers] = Ask("GET", leaf, {}, token);
            if (f.readsFail)
                ExpectUnavailable(got, headers);
            else
                EXPECT_EQ(got.body, std::to_string(value) + "\n") << "nothing changed";
        }
        mend();
        ++value;
        EXPECT_EQ(S().Call("PUT", leaf, std::to_string(value), token).status, 200);
        EXPECT_EQ(S().Call("GET", leaf, {}, token).body, std::to_string(value) + "\n");
    }
}

SERVICES_ON_BOTH_STORES(StorageFailureTest);

}  // namespace
}  // namespace servicestest
