#pragma once
// The services' calendar day: today in UTC, or a day pinned on the command line for tests.
#include <optional>
#include <string>
#include <string_view>

namespace services {

struct Day {
    int year = 1970, month = 1, day = 1;
};

// "YYYY-MM-DD" of a real calendar day, else none.
std::optional<Day> ParseDay(std::string_view text);
Day TodayUtc();
// "YYYY-MM-DD", the day string that keys dates in the tree.
std::string DayString(const Day& day);
// The time endpoint's text: "Date=DD-MM-YYYY".
std::string TimeText(const Day& day);

}  // namespace services
