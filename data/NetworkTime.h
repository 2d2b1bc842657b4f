#pragma once
// The server's date, from the time endpoint ("/in.php"), whose text holds
// "Date=DD-MM-YYYY".
#include "engine/Lifetime.h"
#include <optional>
#include <string>

#include "engine/Routine.h"
#include "kit/DateTime.h"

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

    // Today for the daily features: the services' date once it is known (so that turning the
    // device's clock earns nothing), the device's until then.
    static DateTime Today();
    // The device's date: its local calendar day, or the day pinned by --date.
    static DateTime DeviceToday();
    static void PinDeviceDate(std::optional<DateTime> date) { _devicePinned = date; }
    // Forgets the services' date (a new run of the application; tests).
    static void ForgetDateCurrent() { _dateCurrent.reset(); }

private:
    static engine::Routine FetchDate();
    struct ClassLevel {
        std::optional<DateTime> dateCurrent, devicePinned;
    };
    static inline std::optional<DateTime>& _dateCurrent = engine::Lifetime::Installation().Get<ClassLevel>().dateCurrent;
    static inline std::optional<DateTime>& _devicePinned = engine::Lifetime::Installation().Get<ClassLevel>().devicePinned;
};
