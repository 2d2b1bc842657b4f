// The time endpoint and the reachability page.
#include <ctime>

#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

// Reads the text the way the game does: the two-digit day five characters after "Date", the
// month at eight, the four-digit year at eleven.
std::tuple<int, int, int> DayMonthYear(const std::string& text) {
    const size_t i = text.find("Date");
    // "Date=07-03-2024" is 15 characters, with the day at 5, the month at 8 and the year at 11 to
    // 14. Shorter text gives zeros, which equal no real date.
    if (i == std::string::npos || text.size() < i + 15) return {0, 0, 0};
    return {std::stoi(text.substr(i + 5, 2)), std::stoi(text.substr(i + 8, 2)),
            std::stoi(text.substr(i + 11, 4))};
}

TEST(TimeAndPingTest, ThePinnedDayIsTheDayOfTheTimeText) {
    Services s(Backend::Sqlite, "2024-03-07");
    const Reply r = s.Call("GET", "/in.php");
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.body.find("Date=07-03-2024"), std::string::npos) << r.body;
    // Day 7 and month 3 differ, so swapping them would fail here.
    EXPECT_EQ(DayMonthYear(r.body), std::make_tuple(7, 3, 2024));
}

TEST(TimeAndPingTest, WithoutAPinTheDayIsTodayInUtc) {
    Services s(Backend::Sqlite);
    // The clock is read on both sides of the call, so a request that crosses midnight UTC may
    // match either day.
    const std::time_t before = std::time(nullptr);
    const Reply r = s.Call("GET", "/in.php");
    const std::time_t after = std::time(nullptr);
    std::tm a{}, b{};
    gmtime_r(&before, &a);
    gmtime_r(&after, &b);
    const auto got = DayMonthYear(r.body);
    // tm_mon counts from 0 and tm_year from 1900: March 2024 is held as 2 and 124.
    EXPECT_TRUE(got == std::make_tuple(a.tm_mday, a.tm_mon + 1, a.tm_year + 1900) ||
                got == std::make_tuple(b.tm_mday, b.tm_mon + 1, b.tm_year + 1900))
        << r.body;
}

TEST(TimeAndPingTest, PingAnswersAndUnknownAddressesAreNotFound) {
    Services s(Backend::Sqlite);
    EXPECT_EQ(s.Call("GET", "/ping").status, 200);
    EXPECT_EQ(s.Call("GET", "/nothing").status, 404);
}

TEST(TimeAndPingTest, AnImpossibleDayDoesNotStart) {
    // The first has the right form but is no calendar day; the others have the wrong order, lack
    // leading zeros or are no date at all.
    for (const char* day : {"2024-02-30", "07-03-2024", "2024-3-7", "tomorrow"}) {
        SCOPED_TRACE(day);
        TempFolder folder;
        services::ServerOptions options;
        options.dataDir = folder.Path();
        options.date = day;
        // Constructed outside the expectation, so the refusal has to come from Start; a throw from
        // the constructor would fail the test.
        services::Server server(options);
        EXPECT_THROW(server.Start(), std::runtime_error);
    }
}

}  // namespace
}  // namespace servicestest
