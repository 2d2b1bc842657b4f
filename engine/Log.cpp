#include "engine/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/UtcTimestamp.h"

namespace engine {

struct Log::State {
    // Guards all below: lines come from any thread (a library opened on the painter, a worker's
    // own messages), and go out whole, one at a time.
    std::mutex mutex;
    LogLevel consoleLevel = LogLevel::Info;
    bool consoleEnabled = true;
    bool consoleTimestamps = false;
    std::string path;
    int file = -1;
    size_t fileBytes = 0;
    bool capturing = false;
    std::vector<LogLine> captured;
};

namespace {
// Appends, never through a link and never blocking on a FIFO; -1 with the reason otherwise.
int OpenForAppending(const std::string& path, size_t& size, std::string& why) {
    int fd = ::open(path.c_str(),
                    O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                    0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    // The check is made on the open descriptor, so it describes the very file that will be
    // written.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        ::close(fd);
        return -1;
    }
    size = static_cast<size_t>(st.st_size);
    return fd;
}

void WriteLine(int fd, const std::string& line) {
    for (size_t done = 0; done < line.size();) {
        // A write may take only part of the line, so the loop resumes from the bytes already done.
        ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a full disk costs log lines, never the game
        done += static_cast<size_t>(n);
    }
}
}  // namespace

Log::State& Log::state() {
    // Built on the first call, so logging also works from other files' static initialisers.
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
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.consoleEnabled && level >= s.consoleLevel) {
        const std::string at = s.consoleTimestamps
                                   ? UtcTimestamp(std::chrono::system_clock::now()) + " "
                                   : std::string();
        std::fprintf(stderr, "%s[%s] %.*s\n", at.c_str(), LevelName(level),
                     static_cast<int>(text.size()), text.data());
    }
    // Each line reaches the file at once, so a crash or a reader outside loses nothing.
    if (s.file >= 0) {
        const std::string line =
            std::string("[") + LevelName(level) + "] " + std::string(text) + "\n";
        if (s.fileBytes > 0 && s.fileBytes + line.size() > kMaxFileBytes) Rotate();
        if (s.file >= 0) {
            WriteLine(s.file, line);
            s.fileBytes += line.size();
        }
    }
    if (s.capturing) s.captured.push_back({level, std::string(text)});
}

void Log::SetConsoleLevel(LogLevel level) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.consoleLevel = level;
}

void Log::SetConsoleEnabled(bool enabled) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.consoleEnabled = enabled;
}

void Log::SetConsoleTimestamps(bool enabled) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.consoleTimestamps = enabled;
}

bool Log::SetFile(const std::string& path) {
    State& s = state();
    std::string why;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.file >= 0) ::close(s.file);
        s.file = -1;
        s.path = path;
        if (path.empty()) return true;
        s.file = OpenForAppending(path, s.fileBytes, why);
        if (s.file >= 0) {
            if (s.fileBytes >= kMaxFileBytes) Rotate();
            return s.file >= 0;
        }
    }
    Warning("Log: cannot write " + path + " (" + why + "); the log goes to the console only");
    return false;
}

// Under the state's lock.
void Log::Rotate() {
    State& s = state();
    ::close(s.file);
    s.file = -1;
    // The newest lines stay; the oldest go with the file before last. When the old file cannot
    // be moved, it starts over, so the log stays bounded either way.
    if (::rename(s.path.c_str(), (s.path + ".1").c_str()) != 0) ::truncate(s.path.c_str(), 0);
    std::string why;
    s.file = OpenForAppending(s.path, s.fileBytes, why);
}

void Log::Flush() { std::fflush(stderr); }

void Log::StartCapture() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.capturing = true;
}

void Log::StopCapture() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.capturing = false;
}

std::vector<LogLine> Log::Captured() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.captured;
}

void Log::ClearCaptured() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.captured.clear();
}

bool Log::Contains(std::string_view text, LogLevel level) {
    for (const LogLine& l : Captured())
        if (l.level == level && l.text == text) return true;
    return false;
}

bool Log::Contains(std::string_view text) { return Count(text) > 0; }

int Log::Count(std::string_view text) {
    int n = 0;
    for (const LogLine& l : Captured())
        if (l.text == text) ++n;
    return n;
}

}  // namespace engine
