#include "services/AccessLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/UtcTimestamp.h"

namespace services {
namespace {

constexpr auto kWriteEvery = std::chrono::milliseconds(200);
// Standard error may be a pipe shared with other log lines: writes of at most this much go in
// whole, never interleaved with another writer's.
constexpr size_t kAtomicWrite = 4096;
constexpr size_t kTimeWidth = 24;  // "2027-01-05T02:40:00.123Z"

// Bytes a log reader could mistake (spaces, controls, non-ASCII) as %XX.
void AppendEscaped(std::string& out, std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (c > 0x20 && c < 0x7f && c != '%' && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

}  // namespace

AccessLog::AccessLog(const std::string& file) {
    if (file != "-") {
        fd_ = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0640);
        if (fd_ < 0)
            throw std::runtime_error("cannot open the access log " + file + ": " +
                                     std::strerror(errno));
        ownsFd_ = true;
    }
    for (size_t i = 0; i < kShards; ++i) shards_.push_back(std::make_unique<Shard>());
    writer_ = std::thread([this] { Writer(); });
}

AccessLog::~AccessLog() {
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopWake_.notify_all();
    writer_.join();
    if (ownsFd_) ::close(fd_);
}

void AccessLog::Line(const HttpRequest& request, int status, size_t bytes,
                     std::chrono::nanoseconds took) {
    std::string path;
    path.reserve(request.path.size() + 16);
    path = request.path;
    // The names of the query's parameters tell what was asked; their values may be secrets.
    char joiner = '?';
    for (auto it = request.params.begin(); it != request.params.end();
         it = request.params.upper_bound(it->first)) {
        path += joiner;
        path += it->first;
        joiner = '&';
    }
    Line(request.remoteAddress, request.method, path, status, bytes, took);
}

void AccessLog::Line(std::string_view client, std::string_view method, std::string_view path,
                     int status, size_t bytes, std::chrono::nanoseconds took) {
    std::string line;
    line.reserve(96 + path.size());
    engine::AppendUtcTimestamp(line, std::chrono::system_clock::now());
    line += " [access] ";
    AppendEscaped(line, client.empty() ? "-" : client);
    line += ' ';
    AppendEscaped(line, method.empty() ? "-" : method);
    line += ' ';
    AppendEscaped(line, path.empty() ? "-" : path);
    char tail[64];
    const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    std::snprintf(tail, sizeof tail, " %d %zu %lld.%03lldms\n", status, bytes, micros / 1000,
                  micros % 1000);
    line += tail;
    Add(std::move(line));
}

void AccessLog::Add(std::string line) {
    static std::atomic<size_t> threads{0};
    thread_local const size_t mine = threads.fetch_add(1, std::memory_order_relaxed);
    Shard& s = *shards_[mine % kShards];
    std::lock_guard lock(s.mutex);
    if (s.pending.size() + line.size() > kMaxPending) {
        ++s.dropped;
        return;
    }
    s.pending += line;
}

void AccessLog::Writer() {
    std::vector<std::string> batches(kShards);
    std::vector<std::string_view> lines;
    std::string out;
    bool last = false;
    while (!last) {
        {
            std::unique_lock lock(stopMutex_);
            last = stopWake_.wait_for(lock, kWriteEvery, [this] { return stopping_; });
        }
        uint64_t dropped = 0;
        lines.clear();
        for (size_t i = 0; i < kShards; ++i) {
            Shard& s = *shards_[i];
            batches[i].clear();
            {
                std::lock_guard lock(s.mutex);
                batches[i].swap(s.pending);
                dropped += s.dropped;
                s.dropped = 0;
            }
            std::string_view rest = batches[i];
            while (!rest.empty()) {
                const size_t end = rest.find('\n') + 1;
                lines.push_back(rest.substr(0, end));
                rest.remove_prefix(end);
            }
        }
        // The shards' lines in the order of their times (each begins with it, of fixed width).
        std::stable_sort(lines.begin(), lines.end(), [](std::string_view a, std::string_view b) {
            return a.substr(0, kTimeWidth) < b.substr(0, kTimeWidth);
        });
        out.clear();
        for (std::string_view line : lines) out += line;
        WriteOut(out);
        if (dropped)
            engine::Log::Warning("the access log fell behind; " + std::to_string(dropped) +
                                 " lines were dropped");
    }
}

void AccessLog::WriteOut(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // Whole lines, at most kAtomicWrite bytes at a time where lines allow.
        size_t end = text.size();
        if (end - done > kAtomicWrite) {
            const size_t cut = text.rfind('\n', done + kAtomicWrite - 1);
            end = cut != std::string::npos && cut >= done ? cut + 1 : done + kAtomicWrite;
        }
        while (done < end) {
            const ssize_t n = ::write(fd_, text.data() + done, end - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // a full disk costs log lines, never requests
            done += static_cast<size_t>(n);
        }
    }
}

}  // namespace services
