#pragma once
// The server's date, from the time endpoint ("/in.php"), whose text holds
// "Date=DD-MM-YYYY".
#include <optional>
#include <string>

#include "engine/Routine.h"
#include "presentation/DateTime.h"

class NetworkTime {
public:
    static std::string urlDateTime();
    // The date last received; absent until a fetch succeeds.
    static const std::optional<DateTime>& DateCurrent() { return _dateCurrent; }

    // Starts the fetch and returns at once.
    static void GetDateTimeCurrent();
    // Reads the date after the first "Date" in the text; false (DateCurrent unchanged) when the
    // text does not hold one there.
    static bool ParseDate(const std::string& htmlCode);

private:
    static engine::Routine FetchDate();
    static inline std::optional<DateTime> _dateCurrent;
};
