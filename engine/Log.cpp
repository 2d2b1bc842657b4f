#include "engine/Log.h"

#include <cstdio>

namespace engine {

struct Log::State {
    LogLevel consoleLevel = LogLevel::Info;
    bool consoleEnabled = true;
    std::ofstream file;
    bool capturing = false;
    std::vector<LogLine> captured;
};

Log::State& Log::state() {
    static State s;
    return s;
}

static const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    State& s = state();
    if (s.consoleEnabled && level >= s.consoleLevel) {
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()),
                     text.data());
    }
    // Each line reaches the file at once, so a crash or a reader outside loses nothing.
    if (s.file.is_open()) s.file << '[' << LevelName(level) << "] " << text << std::endl;
    if (s.capturing) s.captured.push_back({level, std::string(text)});
}

void Log::SetConsoleLevel(LogLevel level) { state().consoleLevel = level; }
void Log::SetConsoleEnabled(bool enabled) { state().consoleEnabled = enabled; }

bool Log::SetFile(const std::string& path) {
    State& s = state();
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void Log::Flush() {
    if (state().file.is_open()) state().file.flush();
    std::fflush(stderr);
}

void Log::StartCapture() { state().capturing = true; }
void Log::StopCapture() { state().capturing = false; }
const std::vector<LogLine>& Log::Captured() { return state().captured; }
void Log::ClearCaptured() { state().captured.clear(); }

bool Log::Contains(std::string_view text, LogLevel level) {
    for (const LogLine& l : state().captured)
        if (l.level == level && l.text == text) return true;
    return false;
}

bool Log::Contains(std::string_view text) { return Count(text) > 0; }

int Log::Count(std::string_view text) {
    int n = 0;
    for (const LogLine& l : state().captured)
        if (l.text == text) ++n;
    return n;
}

}  // namespace engine
