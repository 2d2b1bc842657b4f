// Requests the tree refuses: each gets 400 with a one-line reason, and nothing changes.
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

// Sends malformed requests to a running server and checks both the refusal and that the stored
// data stays the same. A registered player's valid token goes with every request, so a 400 comes
// from the request's form and not from missing rights. The first test runs a table of cases
// through the ordinary client and compares the player's record before and after. The second writes
// its requests straight to the socket, so dot segments reach the server exactly as written.
class BadRequestTest : public ServicesTest {};

// Builds a path of nested one-letter keys: Deep(2) gives "/d/d". With "users" and the player's
// number in front, Deep(31) makes 33 keys below /db.
std::string Deep(int keys) {
    std::string p;
    for (int i = 0; i < keys; ++i) p += "/d";
    return p;
}

TEST_P(BadRequestTest, EachIsRefusedWithAReasonAndChangesNothing) {
    const auto [id, token] = S().Register();
    const std::string user = "/db/users/" + std::to_string(id);
    // Gives the record a known value, so that a refused write to crowns which took effect anyway
    // would change the text compared at the end.
    ASSERT_EQ(S().Call("PUT", user + "/crowns.json", R"("3")", token).status, 200);
    const std::string before = S().Call("GET", user + ".json", {}, token).body;

    const std::string longKey(300, 'k');
    // Forty opening and forty closing brackets are well-formed JSON, so depth is the only thing
    // wrong with this value.
    const std::string nested = std::string(40, '[') + std::string(40, ']');
    const struct {
        const char* what;
        std::string method, target, body;
    } cases[] = {
        {"not JSON", "PUT", user + "/crowns.json", "{"},
        {"JSON with trailing text", "PUT", user + "/crowns.json", "1 2"},
        {"empty body", "PUT", user + "/crowns.json", ""},
        {"update that is not an object", "PATCH", user + ".json", "5"},
        {"update with overlapping paths", "PATCH", user + ".json", R"({"a": 1, "a/b": 2})"},
        {"dot key in the address", "PUT", user + "/./crowns.json", "1"},
        {"dot-dot key", "PUT", user + "/../crowns.json", "1"},
        {"encoded dot-dot", "PUT", user + "/%2E%2E/crowns.json", "1"},
        {"empty key", "PUT", user + "//crowns.json", "1"},
        {"dot inside a key", "PUT", user + "/cro.wns.json", "1"},
        {"control character", "PUT", user + "/a%01b.json", "1"},
        {"not UTF-8", "PUT", user + "/a%FFb.json", "1"},
        {"bracket in a key", "PUT", user + "/a[0].json", "1"},
        {"key too long", "PUT", user + "/" + longKey + ".json", "1"},
        {"path too long", "PUT",
         user + std::string(4, '/') +
             [&] {
                 std::string p;
                 for (int i = 0; i < 5; ++i) p += (i ? "/" : "") + std::string(250, 'p');
                 return p;
             }() +
             ".json",
         "1"},
        {"path far too long", "GET", user + "/" + std::string(5000, 'x') + ".json", ""},
        {"path too deep", "PUT", user + Deep(31) + ".json", "1"},
        {"value too deep", "PUT", user + "/v.json", nested},
        {"key in the value with a dot", "PUT", user + "/v.json", R"({"a.b": 1})"},
        {"key in the value with a slash", "PUT", user + "/v.json", R"({"a/b": 1})"},
        {"empty key in the value", "PUT", user + "/v.json", R"({"": 1})"},
        {"body too large", "PUT", user + "/v.json", "\"" + std::string(300 * 1024, 'x') + "\""},
        {"no .json at the end", "GET", user + "/crowns", ""},
        {"shallow neither true nor false", "GET", user + ".json?shallow=yes", ""},
        {"POST on a tree path", "POST", user + "/crowns.json", "1"},
        {"OPTIONS on a tree path", "OPTIONS", user + "/crowns.json", ""},
        {"registration that is not an object", "POST", "/players", "[1]"},
        {"registration name not text", "POST", "/players", R"({"name": 5})"},
        {"registration name too long", "POST", "/players",
         R"({"name": ")" + std::string(65, 'n') + "\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply r = S().Call(c.method, c.target, c.body, token);
        EXPECT_EQ(r.status, 400) << r.body;
        // Has to stop the test here: for an empty body both find and size() - 1 give npos, and the
        // next check would pass.
        ASSERT_FALSE(r.body.empty());
        // The first newline must also be the last character, so the reason is exactly one line and
        // ends with a newline.
        EXPECT_EQ(r.body.find('\n'), r.body.size() - 1) << "one line: " << r.body;
        EXPECT_TRUE(r.Json().contains("error")) << r.body;
    }
    // Compared once after the whole table, as raw text, so a change made by any of the cases shows
    // up here.
    EXPECT_EQ(S().Call("GET", user + ".json", {}, token).body, before);
    // No failed registration took an identifier.
    EXPECT_EQ(S().Register().first, id + 1);
}

// Paths no client library would send: straight onto the socket.
TEST_P(BadRequestTest, UnnormalisedAddressesOnTheWire) {
    const auto [id, token] = S().Register();
    const std::string user = "/db/users/" + std::to_string(id);
    // If dot segments were resolved, these would land on /db/x.json, on x.json inside the player's
    // record, and on /db/users/x.json.
    for (const std::string& target :
         std::vector<std::string>{user + "/../../x.json", user + "/./x.json",
                                  "/db/users/" + std::to_string(id) + "/%2e%2e/x.json"}) {
        SCOPED_TRACE(target);
        // The request is assembled by hand, so Content-Length must match the one-byte body "1".
        const Reply r = RawRequest(
            S().Port(), "PUT " + target + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
                            "\r\nContent-Length: 1\r\nConnection: close\r\n\r\n1");
        EXPECT_EQ(r.status, 400) << r.body;
    }
    // The place the first address would resolve to is closed even to a valid token.
    EXPECT_EQ(S().Call("GET", "/db/x.json", {}, token).status, 403);
    // The second address would have stored 1 here; a null answer means nothing is there.
    EXPECT_EQ(S().Call("GET", user + "/x.json", {}, token).Json(), nullptr);
}

// A body-carrying request says its body's length (0 for none) or is refused, and registers no
// player.
TEST_P(BadRequestTest, ABodyWithoutItsLengthIsRefused) {
    const auto [id, token] = S().Register();
    const char* tail = "Host: x\r\nConnection: close\r\n";
    EXPECT_EQ(
        RawRequest(S().Port(), std::string("POST /players HTTP/1.1\r\n") + tail + "\r\n").status,
        400);
    EXPECT_EQ(RawRequest(S().Port(), "PUT /db/users/" + std::to_string(id) +
                                         "/x.json HTTP/1.1\r\nAuthorization: Bearer " + token +
                                         "\r\n" + tail + "\r\n")
                  .status,
              400);
    const Reply empty = RawRequest(
        S().Port(), std::string("POST /players HTTP/1.1\r\nContent-Length: 0\r\n") + tail + "\r\n");
    EXPECT_EQ(empty.status, 200) << empty.body;
    EXPECT_EQ(empty.Json()["id"], id + 1);
}

SERVICES_ON_BOTH_STORES(BadRequestTest);

}  // namespace
}  // namespace servicestest
