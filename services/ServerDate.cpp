/*
 * Turns a calendar day into text and back: a strict parser that yields a real day or nothing, the
 * current UTC date, and two renderings with the fields in opposite order.
 */
#include "services/ServerDate.h"

#include <chrono>
#include <cstdio>

namespace services {

std::optional<Day> ParseDay(std::string_view text) {
    // The length is settled first, so the fixed positions read below stay inside the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&](size_t from, size_t count, int& out) {
        out = 0;
        // Plain digits pass and signs or spaces fail, so "2024-+1-05" is refused.
        for (size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    Day d;
    if (!number(0, 4, d.year) || !number(5, 2, d.month) || !number(8, 2, d.day))
        return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(d.year),
                                          std::chrono::month(static_cast<unsigned>(d.month)),
                                          std::chrono::day(static_cast<unsigned>(d.day))};
    // The digits can be fine and the day still not exist: 2023-02-29 fails here, 2024-02-29
    // passes.
    if (!ymd.ok()) return std::nullopt;
    return d;
}

Day TodayUtc() {
    const std::chrono::year_month_day ymd{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

std::string DayString(const Day& d) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

std::string TimeText(const Day& d) {
    char text[32];
    std::snprintf(text, sizeof text, "Date=%02d-%02d-%04d\n", d.day, d.month, d.year);
    return text;
}

}  // namespace services
