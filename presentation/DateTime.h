#pragma once
// A calendar date and time of day, as the day strings and the server clock use them.
#include <compare>

struct DateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    auto operator<=>(const DateTime&) const = default;
    static bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
    static int DaysInMonth(int year, int month) {
        static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (month < 1 || month > 12) return 0;
        return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
    }
    static bool IsValidDate(int year, int month, int day) {
        return year >= 1 && year <= 9999 && day >= 1 && day <= DaysInMonth(year, month);
    }
};
