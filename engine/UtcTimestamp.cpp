#include "engine/UtcTimestamp.h"

#include <ctime>

namespace engine {

void AppendUtcTimestamp(std::string& out, std::chrono::system_clock::time_point at) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(at.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    const int milli = static_cast<int>(ms - static_cast<long long>(seconds) * 1000);
    thread_local std::time_t cachedSecond = -1;
    thread_local char cached[24];  // "YYYY-MM-DDTHH:MM:SS"
    if (seconds != cachedSecond) {
        std::tm tm{};
        gmtime_r(&seconds, &tm);
        std::strftime(cached, sizeof cached, "%Y-%m-%dT%H:%M:%S", &tm);
        cachedSecond = seconds;
    }
    out += cached;
    const char tail[] = {'.', static_cast<char>('0' + milli / 100),
                         static_cast<char>('0' + milli / 10 % 10),
                         static_cast<char>('0' + milli % 10), 'Z'};
    out.append(tail, sizeof tail);
}

std::string UtcTimestamp(std::chrono::system_clock::time_point at) {
    std::string out;
    AppendUtcTimestamp(out, at);
    return out;
}

}  // namespace engine
