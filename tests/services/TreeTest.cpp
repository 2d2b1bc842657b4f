// The tree database over HTTP: subtrees, plain values, merges, removals and child keys.
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

using Json = nlohmann::json;

class TreeTest : public ServicesTest {
protected:
    // Every test gets a newly registered player and works below that player's own node, with that
    // player's token.
    void SetUp() override {
        ServicesTest::SetUp();
        // The base class may skip the test, but that only returns from its own SetUp. Without this
        // check the registration would run against services that are not there.
        if (IsSkipped()) return;
        std::tie(id_, token_) = S().Register();
        base_ = "/db/users/" + std::to_string(id_);
    }
    // Paths are relative to the player and carry no ".json". That suffix must stand before a
    // query, so the shallow reads below build their own paths.
    Reply Do(const std::string& method, const std::string& path, const std::string& body = {}) {
        return S().Call(method, base_ + path + ".json", body, token_);
    }
    // Usable for absent paths too: those answer 200 with null, not an error.
    Json Get(const std::string& path) {
        const Reply r = Do("GET", path);
        EXPECT_EQ(r.status, 200) << path << ": " << r.body;
        return r.Json();
    }
    int64_t id_ = 0;
    std::string token_, base_;
};

TEST_P(TreeTest, PutGivesBackTheSubtreeAndEachLeafAndNullWhenAbsent) {
    ASSERT_EQ(
        Do("PUT", "/daily", R"({"2024-03-07": {"isOnTime": true, "steps": 52, "time": 61.5}})")
            .status,
        200);
    EXPECT_EQ(Get("/daily"),
              Json::parse(R"({"2024-03-07": {"isOnTime": true, "steps": 52, "time": 61.5}})"));
    // Each leaf written by the one PUT can be read by its own path and keeps its JSON kind.
    EXPECT_EQ(Get("/daily/2024-03-07/steps"), 52);
    EXPECT_EQ(Get("/daily/2024-03-07/time"), 61.5);
    EXPECT_EQ(Get("/daily/2024-03-07/isOnTime"), true);
    EXPECT_EQ(Get("/daily/2024-03-08"), nullptr);
    EXPECT_EQ(Get("/nothing/here/at/all"), nullptr);
    // The registration wrote the name and day beside it.
    EXPECT_EQ(Get("/name"), std::to_string(id_));
    EXPECT_EQ(Get("/registration"), "2024-03-07");
}

TEST_P(TreeTest, PlainValuesKeepTheirKindAndGiveWayToSubtrees) {
    // All bodies go to the same path in turn, so each also has to replace a value of another kind
    // or content. The text "41" must not come back as a number, and an empty string is a value,
    // not an absence.
    const struct {
        const char* body;
        Json expected;
    } cases[] = {{"5", 5},         {"-7", -7},
                 {"1.25", 1.25},   {R"("41")", "41"},
                 {R"("")", ""},    {"true", true},
                 {"false", false}, {R"("a \"quoted\" text")", "a \"quoted\" text"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_EQ(Do("PUT", "/crowns", c.body).status, 200);
        EXPECT_EQ(Get("/crowns"), c.expected);
    }
    // A plain value replaced by a subtree below it, and a subtree replaced by a plain value.
    ASSERT_EQ(Do("PUT", "/crowns/deep/er", "1").status, 200);
    // The text that stood at /crowns is gone: a node holds either a value or children.
    EXPECT_EQ(Get("/crowns"), Json::parse(R"({"deep": {"er": 1}})"));
    ASSERT_EQ(Do("PUT", "/crowns", R"("3")").status, 200);
    EXPECT_EQ(Get("/crowns"), "3");
    // The old child has to go with its parent's replacement, or it would still be found by its own
    // path.
    EXPECT_EQ(Get("/crowns/deep"), nullptr);
}

TEST_P(TreeTest, PatchReplacesOnlyTheNamedChildren) {
    ASSERT_EQ(Do("PUT", "/p", R"({"a": 1, "b": {"x": 1, "y": 2}, "c": 3})").status, 200);
    // Four rules in one call: "b" is replaced whole, so its "x" and "y" go; "d" is added; null
    // removes "c"; and the key "e/f" is a path that makes "f" below "e". The unnamed "a" stays.
    ASSERT_EQ(Do("PATCH", "/p", R"({"b": {"z": 9}, "d": "new", "c": null, "e/f": true})").status,
              200);
    EXPECT_EQ(Get("/p"), Json::parse(R"({"a": 1, "b": {"z": 9}, "d": "new", "e": {"f": true}})"));
}

TEST_P(TreeTest, DeleteAndNullRemoveWholeSubtreesAndEmptyParentsVanish) {
    ASSERT_EQ(Do("PUT", "/q", R"({"a": {"b": {"c": 1}}, "k": 2})").status, 200);
    const Reply removed = Do("DELETE", "/q/a/b");
    EXPECT_EQ(removed.status, 200);
    EXPECT_EQ(removed.Json(), nullptr);
    // "c" was all that "a" held, so removing "b" leaves "a" empty and it vanishes as well.
    EXPECT_EQ(Get("/q"), Json::parse(R"({"k": 2})"));
    // Writing null is a removal. "k" was the last child, so /q itself is gone afterwards.
    ASSERT_EQ(Do("PUT", "/q/k", "null").status, 200);
    EXPECT_EQ(Get("/q"), nullptr);
    EXPECT_EQ(Do("DELETE", "/never/was").status, 200);
}

TEST_P(TreeTest, ListsComeBackAsLists) {
    ASSERT_EQ(Do("PUT", "/purchases", R"({"backs": [1, 3, 4], "backgrounds": []})").status, 200);
    EXPECT_EQ(Get("/purchases/backs"), Json::parse("[1, 3, 4]"));
    // List entries are children keyed by their index, so 1 is the second entry.
    EXPECT_EQ(Get("/purchases/backs/1"), 3);
    EXPECT_EQ(Get("/purchases/backgrounds"), nullptr);  // an empty list holds nothing
    // A list with its first entry removed still reads as a list, with a gap.
    ASSERT_EQ(Do("DELETE", "/purchases/backs/0").status, 200);
    EXPECT_EQ(Get("/purchases/backs"), Json::parse("[null, 3, 4]"));
    // Number-like keys far apart are an object.
    ASSERT_EQ(Do("PUT", "/sparse", R"({"0": "a", "40": "b"})").status, 200);
    // Read as a list, this would need 39 nulls between its two entries.
    EXPECT_EQ(Get("/sparse"), Json::parse(R"({"0": "a", "40": "b"})"));
}

TEST_P(TreeTest, ShallowGivesChildKeysOrThePlainValue) {
    // Keys that share a start ("a", "a-b", "a b", "ab") are told apart in the ordered store.
    ASSERT_EQ(
        Do("PUT", "/s", R"({"a": {"deep": {"x": 1}}, "a-b": 2, "a b": {"y": 3}, "ab": 4})").status,
        200);
    // A child shows as true whether it holds a subtree, like "a", or a plain value, like "ab".
    EXPECT_EQ(S().Call("GET", base_ + "/s.json?shallow=true", {}, token_).Json(),
              Json::parse(R"({"a": true, "a-b": true, "a b": true, "ab": true})"));
    EXPECT_EQ(S().Call("GET", base_ + "/s/ab.json?shallow=true", {}, token_).Json(), 4);
    EXPECT_EQ(S().Call("GET", base_ + "/s/none.json?shallow=true", {}, token_).Json(), nullptr);
    // Only what lies below "a" may come back, nothing from the siblings whose keys begin with the
    // same letter.
    EXPECT_EQ(Get("/s/a"), Json::parse(R"({"deep": {"x": 1}})"));
    EXPECT_EQ(Get("/s/a b"), Json::parse(R"({"y": 3})"));
}

TEST_P(TreeTest, ThePlayerCountIsTheShallowUserList) {
    for (int i = 0; i < 4; ++i) S().Register();
    const Reply r = S().Call("GET", "/db/users.json?shallow=true");
    ASSERT_EQ(r.status, 200) << r.body;
    // The four registered here and the fixture's own player make five.
    EXPECT_EQ(r.Json().size(), 5u);
    EXPECT_TRUE(r.Json().contains("4"));
}

TEST_P(TreeTest, DeepPathsToTheDepthLimit) {
    std::string path;
    for (int i = 0; i < 29; ++i) path += "/k" + std::to_string(i);  // 31 keys with users/<id>
    // The "leaf" in the body is one key deeper than the path, so the longest path stored has 32
    // keys.
    ASSERT_EQ(Do("PUT", path, R"({"leaf": "end"})").status, 200);
    EXPECT_EQ(Get(path + "/leaf"), "end");
    EXPECT_EQ(Get("/k0/k1/k2/k3/k4/k5/k6/k7/k8/k9/k10/k11/k12/k13/k14/k15/k16/k17/k18/k19/k20/"
                  "k21/k22/k23/k24/k25/k26/k27/k28"),
              Json::parse(R"({"leaf": "end"})"));
}

TEST_P(TreeTest, UnicodeKeysAndValuesRoundTrip) {
    // The first key travels in the request path and the second inside the JSON body, so both ways
    // of naming a node are covered.
    ASSERT_EQ(Do("PUT", "/名前", R"({"ключ": "♠ ♥ ♦ ♣"})").status, 200);
    EXPECT_EQ(Get("/名前"), Json::parse(R"({"ключ": "♠ ♥ ♦ ♣"})"));
}

SERVICES_ON_BOTH_STORES(TreeTest);

}  // namespace
}  // namespace servicestest
