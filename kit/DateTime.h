#pragma once
// A calendar date and time of day, as the day strings and the server clock use them.
#include <compare>
#include <cstdint>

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

    // Whole days since 1 January 1970 of the date part (the civil-calendar count of H. Hinnant).
    int64_t DayNumber() const {
        const int64_t y = month <= 2 ? year - 1 : year;
        const int64_t era = (y >= 0 ? y : y - 399) / 400;
        const int64_t yoe = y - era * 400;
        const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe - 719468;
    }
    // Whole days from this date to `later` (negative when `later` is earlier).
    int64_t DaysUntil(const DateTime& later) const { return later.DayNumber() - DayNumber(); }
    // 0 for Monday ... 6 for Sunday.
    int DayOfWeek() const {
        const int64_t n = DayNumber();  // 1 January 1970 was a Thursday
        return static_cast<int>(((n % 7) + 7 + 3) % 7);
    }
    // The same day `months` months later (or earlier), cut to the length of that month.
    DateTime AddMonths(int months) const {
        DateTime d = *this;
        int index = year * 12 + (month - 1) + months;
        d.year = index / 12;
        d.month = index % 12 + 1;
        if (d.day > DaysInMonth(d.year, d.month)) d.day = DaysInMonth(d.year, d.month);
        return d;
    }
    // The calendar day alone (midnight).
    static DateTime Date(int year, int month, int day) {
        DateTime d;
        d.year = year;
        d.month = month;
        d.day = day;
        return d;
    }
    bool SameDay(const DateTime& other) const {
        return year == other.year && month == other.month && day == other.day;
    }
};
