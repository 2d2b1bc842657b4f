// How stored JSON values become the request records' values and back, and which paths are
// ever sent; the server's date text; what a download may store.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/DatabaseValue.h"
#include "data/FirebaseStorageScript.h"
#include "data/NetworkTime.h"

namespace {

using nlohmann::json;
namespace db = online::database;

TEST(DatabaseValue, TextAndNumbersReadFromWhatTheGameStores) {
    struct Case {
        const char* stored;
        std::optional<std::string> text;
        std::optional<int32_t> integer;
        std::optional<float> real;
    };
    // Crowns and series are kept as plain text, so numbers also read from decimal text.
    const Case cases[] = {
        {R"("41")", "41", 41, 41.0f},
        {"41", "41", 41, 41.0f},
        {"2.5", "2.5", std::nullopt, 2.5f},
        {"3.0", "3.0", 3, 3.0f},
        {R"("")", "", std::nullopt, std::nullopt},
        {R"("-7")", "-7", -7, -7.0f},
        {R"(" 7")", " 7", std::nullopt, std::nullopt},
        {R"("7x")", "7x", std::nullopt, std::nullopt},
        {"2147483647", "2147483647", 2147483647, 2147483647.0f},
        {"2147483648", "2147483648", std::nullopt, 2147483648.0f},
        {R"("2147483648")", "2147483648", std::nullopt, 2147483648.0f},
        {"-2147483649", "-2147483649", std::nullopt, -2147483649.0f},
        {"1e39", "1e+39", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt, std::nullopt},
        {R"({"a":1})", R"({"a":1})", std::nullopt, std::nullopt},
        {"true", "true", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const json stored = json::parse(c.stored);
        std::string text = "default";
        EXPECT_EQ(db::Convert(stored, text), c.text.has_value());
        EXPECT_EQ(text, c.text.value_or("default"));
        int32_t integer = -99;
        EXPECT_EQ(db::Convert(stored, integer), c.integer.has_value());
        EXPECT_EQ(integer, c.integer.value_or(-99));
        float real = -99;
        EXPECT_EQ(db::Convert(stored, real), c.real.has_value());
        EXPECT_FLOAT_EQ(real, c.real.value_or(-99));
    }
}

TEST(DatabaseValue, YesNoAndOptionalYesNo) {
    struct Case {
        const char* stored;
        std::optional<bool> value;
    };
    const Case cases[] = {{"true", true},       {"false", false},     {R"("True")", true},
                          {R"("false")", false}, {"1", std::nullopt}, {R"("yes")", std::nullopt},
                          {"null", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        bool plain = false;
        EXPECT_EQ(db::Convert(json::parse(c.stored), plain), c.value.has_value());
        std::optional<bool> optional;
        EXPECT_EQ(db::Convert(json::parse(c.stored), optional), c.value.has_value());
        EXPECT_EQ(optional, c.value);
    }
}

TEST(DatabaseValue, IntegerListsFromArraysAndFromNumberedObjects) {
    struct Case {
        const char* stored;
        std::optional<db::IntList> list;
    };
    const Case cases[] = {
        {"[0,3,5]", db::IntList{0, 3, 5}},
        {"[]", db::IntList{}},
        {R"(["1","2"])", db::IntList{1, 2}},
        {R"({"0":4,"1":2})", db::IntList{4, 2}},
        {R"({"1":2})", std::nullopt},  // a gap is no list
        {"[1,\"x\"]", std::nullopt},   // one bad item spoils the list, nothing half-read
        {"[1.5]", std::nullopt},
        {"7", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        db::IntList list{99};
        EXPECT_EQ(db::Convert(json::parse(c.stored), list), c.list.has_value());
        EXPECT_EQ(list, c.list.value_or(db::IntList{99}));
    }
}

TEST(DatabaseValue, MapsKeepEachKeysSubtree) {
    db::Map map;
    ASSERT_TRUE(db::Convert(json::parse(R"({"2024-03-07":{"isOnTime":true,"steps":52},
                                             "2024-03-08":{"time":1.5}})"),
                            map));
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map["2024-03-07"]["steps"], 52);
    EXPECT_EQ(map["2024-03-08"]["time"], 1.5);
    EXPECT_FALSE(db::Convert(json::parse("[1]"), map));
    EXPECT_EQ(db::ToJson(map).dump(), R"({"2024-03-07":{"isOnTime":true,"steps":52},)"
                                      R"("2024-03-08":{"time":1.5}})");
}

TEST(DatabaseValue, PlainValuesAreStoredAsTheirJsonAndLoggedAsTheirText) {
    EXPECT_EQ(db::ToJson(std::string("41")).dump(), R"("41")");
    EXPECT_EQ(db::ToJson(int32_t{7}).dump(), "7");
    EXPECT_EQ(db::ToJson(1.5f).dump(), "1.5");
    EXPECT_EQ(db::ToJson(true).dump(), "true");
    EXPECT_EQ(db::ToJson(std::optional<bool>()).dump(), "null");
    EXPECT_EQ(db::ToJson(db::IntList{1, 2}).dump(), "[1,2]");
    EXPECT_EQ(db::Text(int32_t{7}), "7");
    EXPECT_EQ(db::Text(0.1f), "0.1");
    EXPECT_EQ(db::Text(std::string("x y")), "x y");
    EXPECT_EQ(db::Text(db::IntList{3}), "[3]");
}

TEST(DatabasePath, OnlyWholePathsAreSent) {
    struct Case {
        std::string path, key;
        std::optional<std::string> joined;
    };
    const Case cases[] = {
        {"users", "0", "users/0"},
        {"/users/41/purchases", "", "users/41/purchases"},
        {"users/41/", "crowns", std::nullopt},
        {"daily/2024-03-07/users/", "", std::nullopt},
        // The identifier is still absent: its segment is empty.
        {"users//crowns", "", std::nullopt},
        {"daily/2024-03-07/users/", "time", std::nullopt},
        {"users/../tokens", "", std::nullopt},
        {"users/.", "", std::nullopt},
        {"", "", std::nullopt},
        {"/", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " | " + c.key);
        EXPECT_EQ(db::JoinPath(c.path, c.key), c.joined);
    }
    EXPECT_EQ(db::EncodePath("users/a b/%?#"), "users/a%20b/%25%3F%23");
}

TEST(NetworkTimeParse, TheDateAfterTheWordDate) {
    struct Case {
        const char* text;
        std::optional<DateTime> date;
    };
    const Case cases[] = {
        {"Date=07-03-2024", DateTime{2024, 3, 7}},
        {"<html>Time=12:00 Date=29-02-2024 UTC</html>", DateTime{2024, 2, 29}},
        // Two characters between the word and the day shift every field.
        {"Date: 07-03-2024", std::nullopt},
        {"Date=29-02-2023", std::nullopt},  // no such day
        {"Date=07-13-2024", std::nullopt},
        {"Date=07-03-24", std::nullopt},
        {"date=07-03-2024", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<DateTime> before = NetworkTime::DateCurrent();
        EXPECT_EQ(NetworkTime::ParseDate(c.text), c.date.has_value());
        // A text without a date keeps the date last received.
        EXPECT_EQ(NetworkTime::DateCurrent(), c.date ? c.date : before);
    }
}

TEST(DownloadCheck, OnlyWholeFilesOfTheKindTheirNameSays) {
    const std::string png = "\x89PNG\r\n\x1a\n" + std::string(40, '\0');  // a header, no picture
    struct Case {
        const char* fileName;
        std::string bytes;
        bool taken;
    };
    const Case cases[] = {
        {"Backs", "100\n250\n0\n", true},
        {"Backs", "100\r\n250", true},
        {"Backs", "100\nfree\n", false},
        {"Backs", "", false},
        {"Backs", std::string(70 << 10, '1'), false},
        {"Tutorial.mp4", std::string("\0\0\0\x18", 4) + "ftypmp42", true},
        {"Tutorial.mp4", "<html>not found</html>", false},
        {"Back_1.png", "<html>not found</html>", false},
        {"Back_1.png", png, false},
        {"Back_1.jpg", png, false},
        {"Back_1.exe", png, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fileName) + ": " + c.bytes.substr(0, 12));
        EXPECT_EQ(FirebaseStorageScript::WhyRefused(c.fileName, c.bytes).empty(), c.taken)
            << FirebaseStorageScript::WhyRefused(c.fileName, c.bytes);
    }
}

}  // namespace
