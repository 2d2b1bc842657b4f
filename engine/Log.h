#pragma once
// The engine log: three levels, written to the console and to a file in the data folder;
// tests capture it to assert on the lines the game is known to write.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Console lines below this level are dropped (the file keeps everything).
    static void SetConsoleLevel(LogLevel level);
    static void SetConsoleEnabled(bool enabled);
    // Console lines begin with their UTC time (RFC 3339), for a server's log.
    static void SetConsoleTimestamps(bool enabled);
    // The log file keeps the last few megabytes: past kMaxFileBytes it becomes "<file>.1"
    // (replacing the one before) and a fresh file starts.
    static constexpr size_t kMaxFileBytes = 2u << 20;
    // Opens (appends to) the log file; an empty path closes it. Something other than a regular
    // file in its place (a FIFO, a device, a folder, a link) is refused with a warning, and the
    // log goes to the console only.
    static bool SetFile(const std::string& path);
    static void Flush();

    // In-memory capture for tests; lines are kept until cleared. Any thread may write a line.
    static void StartCapture();
    static void StopCapture();
    // The lines so far (a copy: other threads may be adding to them).
    static std::vector<LogLine> Captured();
    static void ClearCaptured();
    static bool Contains(std::string_view text, LogLevel level);
    static bool Contains(std::string_view text);
    static int Count(std::string_view text);

private:
    struct State;
    static State& state();
    static void Rotate();
};

}  // namespace engine
