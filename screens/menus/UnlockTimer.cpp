#include "screens/menus/UnlockTimer.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "engine/Log.h"
#include "engine/NamedOperations.h"
#include "engine/Preferences.h"
#include "data/PreferenceKeys.h"

using engine::Log;
using engine::Preferences;

namespace {

constexpr double kSecondsPerDay = 86400;

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long DaysFromCivil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

std::string Decimal(double value) {
    std::ostringstream s;
    s.precision(17);
    s << value;
    return s.str();
}

// "HH:mm:ss" of the time of day of an OLE Automation date.
std::string TimeOfDay(double oleDate) {
    const double fraction = oleDate - std::floor(oleDate);
    const long seconds = std::lround(fraction * kSecondsPerDay) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

}  // namespace

double UnlockTimer::LocalNow() {
    if (now) return now();
    timespec exact{};
    clock_gettime(CLOCK_REALTIME, &exact);
    const std::time_t t = exact.tv_sec;
    std::tm local{};
    localtime_r(&t, &local);
    const long days = DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                    static_cast<unsigned>(local.tm_mday)) -
                      DaysFromCivil(1899, 12, 30);
    return static_cast<double>(days) +
           (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + exact.tv_nsec * 1e-9) /
               kSecondsPerDay;
}

void UnlockTimer::OnEnable() {
    if (started_) return;
    started_ = true;
    if (Preferences::GetInt(PrefKeys::RateUs) == 0) {
        Log::Info("Not rated " + Decimal(timeStart));
        if (Preferences::GetInt(PrefKeys::HourComplete24) == 0) {
            Log::Info("24 hours Not completed ");
            if (Preferences::HasKey(PrefKeys::StartTime)) {
                const std::string stored = Preferences::GetString(PrefKeys::StartTime);
                char* end = nullptr;
                const double value = std::strtod(stored.c_str(), &end);
                // A stored end that is no date (or lies more than a day ahead: the clock was
                // put back) starts the lock afresh rather than locking for ever.
                if (end != stored.c_str() && *end == '\0' && std::isfinite(value) &&
                    value > 0 && value <= LocalNow() + 1) {
                    timeStart = value;
                    Log::Info("saved in double time start " + Decimal(timeStart));
                    return;
                }
                Log::Warning("The stored end of the lock is no date: " + stored);
            }
            timeStart = LocalNow() + 1;
            Log::Info("time start " + Decimal(timeStart));
            const std::string text = Decimal(timeStart);
            Preferences::SetString(PrefKeys::StartTime, text);
            Log::Info("converted " + text);
            return;
        }
        Log::Info("24 hours completed Yehhh");
    }
    timeStart = 0;
    HideUnlockPanel();
}

void UnlockTimer::Update() {
    if (timeStart == 0) return;
    currentDateTime = LocalNow();
    differnce = (timeStart - currentDateTime) * kSecondsPerDay;
    // By the whole time left: a lock a day or more away has 0 hours as its hours component.
    if (differnce <= 0) {
        Log::Info("lifetime Move to next  " + TimeOfDay(timeStart));
        HideUnlockPanel();
        return;
    }
    // Whole seconds, cut as a clock shows them (a hair above for the days' rounding).
    const long left = static_cast<long>(std::floor(differnce + 1e-4));
    char text[40];
    std::snprintf(text, sizeof text, "unlock In %02ld:%02ld:%02ld", left / 3600, left / 60 % 60,
                  left % 60);
    if (timerText) timerText->text = text;
}

void UnlockTimer::HideUnlockPanel() {
    if (UnlockScreen) UnlockScreen->SetActive(false);
    if (!Preferences::HasKey(PrefKeys::HourComplete24)) {
        Log::Info("24 hour completed");
        Preferences::SetInt(PrefKeys::HourComplete24, 1);
    }
    timeStart = 0;
    SetEnabled(false);
}

bool UnlockTimer::CallOperation(std::string_view name, const engine::EventArg&) {
    static const engine::NamedOperation<UnlockTimer> operations[] = {
        {"HideUnlockPanel", &UnlockTimer::HideUnlockPanel},
    };
    return engine::CallNamed(*this, name, operations);
}

void UnlockTimer::RemapRefs(const engine::CloneMap& map) {
    map.Remap(UnlockScreen);
    map.Remap(timerText);
}
