#include "data/NetworkTime.h"

#include <ctime>
#include <memory>

#include "engine/Log.h"
#include "kit/RoutinesManager.h"
#include "data/Addresses.h"
#include "data/Network.h"
#include "data/Transport.h"
#include "kit/Technical.h"

namespace {

// The digits at [at, at + count) as a number, or -1.
int DigitsAt(const std::string& text, size_t at, size_t count) {
    if (at + count > text.size()) return -1;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::string NetworkTime::urlDateTime() { return online::addresses::TimeEndpoint(); }

void NetworkTime::GetDateTimeCurrent() {
    // On Network rather than RoutinesManager: every new deal stops the routines there, the first
    // one a frame after the splash asked, long before the answer is in.
    engine::Component* runner = Network::Instance.get();
    if (!runner) runner = RoutinesManager::Instance.get();
    if (!runner) {
        engine::Log::Error("GetDateTimeCurrent: nothing to run the fetch on");
        return;
    }
    runner->StartRoutine(FetchDate());
}

engine::Routine NetworkTime::FetchDate() {
    // The address is looked up on the worker: our own services may still be starting.
    std::shared_ptr<const online::Call> call = online::Transport::Send(
        [] {
            online::HttpRequest request;
            request.url = urlDateTime();
            request.limits.total = std::chrono::milliseconds(5000);
            return request;
        },
        online::Retry::WhileUnreachable);
    while (!call->Done()) co_await engine::NextFrame();
    const online::HttpResponse& response = call->response();
    if (!response.arrived || response.status != 200) {
        engine::Log::Warning(std::string("Server time: no answer (") +
                             (response.arrived ? "status " + std::to_string(response.status)
                                               : response.error) +
                             ")");
        co_return;
    }
    if (ParseDate(response.body))
        engine::Log::Info("Server date: " + Technical::ConvertDateTimeToDateString(*_dateCurrent));
}

bool NetworkTime::ParseDate(const std::string& htmlCode) {
    const size_t i = htmlCode.find("Date");
    if (i == std::string::npos) {
        engine::Log::Warning("Server time: the answer holds no date");
        return false;
    }
    const int day = DigitsAt(htmlCode, i + 5, 2);
    const int month = DigitsAt(htmlCode, i + 8, 2);
    const int year = DigitsAt(htmlCode, i + 11, 4);
    if (day < 0 || month < 0 || year < 0 || !DateTime::IsValidDate(year, month, day)) {
        engine::Log::Warning("Server time: the date in the answer cannot be read: " +
                             htmlCode.substr(i, 15));
        return false;
    }
    DateTime date;
    date.year = year;
    date.month = month;
    date.day = day;
    _dateCurrent = date;
    return true;
}

DateTime NetworkTime::Today() { return _dateCurrent ? *_dateCurrent : DeviceToday(); }

DateTime NetworkTime::DeviceToday() {
    if (_devicePinned) return *_devicePinned;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DateTime today;
    today.year = local.tm_year + 1900;
    today.month = local.tm_mon + 1;
    today.day = local.tm_mday;
    return today;
}
