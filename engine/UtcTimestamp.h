#pragma once
// RFC 3339 times in UTC with milliseconds ("2027-01-05T02:40:00.123Z"), for log lines that
// other tools read and sort.
#include <chrono>
#include <string>

namespace engine {

// Appends the time to `out`. Cheap enough for a line per request: the date and time of day are
// formatted once a second per thread.
void AppendUtcTimestamp(std::string& out, std::chrono::system_clock::time_point at);
std::string UtcTimestamp(std::chrono::system_clock::time_point at);

}  // namespace engine
