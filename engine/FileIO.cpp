#include "engine/FileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/Browser.h"
#endif

namespace engine::fileio {

namespace {
// "<file>.tmp-" and six characters from mkstemp's alphabet.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr size_t kTemporaryRandom = 6;

std::function<void()>& BeforeRenameHook() {
    static std::function<void()> hook;
    return hook;
}

void SetError(std::string* error, const std::string& what, int code) {
    if (error) *error = what + ": " + std::strerror(code);
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

std::string NotRegular(const std::string& path, mode_t mode) {
    return path + " is " + KindOf(mode) + ", not a regular file";
}

bool WriteFully(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    std::string dir = std::filesystem::path(path).parent_path().string();
    return dir.empty() ? "." : dir;
}

void SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#ifdef __EMSCRIPTEN__
    // The browser's files live in memory until copied to its storage.
    web::PersistFiles();
#endif
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, so that a failing close is seen.
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Writes kept by batches, in the order they were first made, and the scratch folders.
struct KeptWrite {
    std::string path, content;
    int failures = 0;  // failed attempts since the last one that went through
    int skip = 0;      // closes to let pass before the next attempt
};
struct Kept {
    std::mutex mutex;  // guards `writes` and `scratch`
    std::vector<KeptWrite> writes;
    std::vector<std::string> scratch;  // each with a trailing "/"
};
Kept& kept() {
    static Kept k;
    return k;
}
thread_local int batchDepth = 0;

KeptWrite* FindKept(std::vector<KeptWrite>& writes, const std::string& path) {
    for (KeptWrite& w : writes)
        if (w.path == path) return &w;
    return nullptr;
}

std::optional<std::string> KeptContent(const std::string& path) {
    Kept& k = kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    if (k.writes.empty()) return std::nullopt;
    const KeptWrite* w = FindKept(k.writes, path);
    return w ? std::optional<std::string>(w->content) : std::nullopt;
}

// A scratch folder's file is written where it is, unsynced: nothing there is read after a crash,
// and a rename over the old file would make the file system write it out at once (which its
// removal at the end of the run then waits for).
bool WriteInPlace(const std::string& path, const std::string& content, std::string* error) {
    FileDescriptor fd(::open(path.c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                             0644));
    if (fd.get() < 0) {
        SetError(error, "cannot write " + path, errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error) *error = NotRegular(path, st.st_mode);
        return false;
    }
    if (!WriteFully(fd.get(), content) || !fd.Close()) {
        SetError(error, "cannot write " + path, errno);
        return false;
    }
    return true;
}

bool WriteNow(const std::string& path, const std::string& content, std::string* error,
              bool syncFolder) {
    if (InScratchFolder(path)) return WriteInPlace(path, content, error);
    std::string temp = path + std::string(kTemporaryMark) + std::string(kTemporaryRandom, 'X');
    // Created exclusively under a fresh name: no other writer can be handed the same file.
    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        SetError(error, "cannot create a temporary file next to " + path, errno);
        return false;
    }
    auto fail = [&](const std::string& what) {
        SetError(error, what, errno);
        ::unlink(temp.c_str());
        return false;
    };
    // mkostemp makes the file private; a stored file is as readable as any other of ours, or
    // keeps the mode of the file it replaces (one holding a secret stays private).
    struct stat replaced {};
    const mode_t mode = ::stat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)
                            ? (replaced.st_mode & 0777)
                            : 0644;
    if (::fchmod(fd.get(), mode) != 0 || !WriteFully(fd.get(), content) || ::fsync(fd.get()) != 0)
        return fail("cannot write " + temp);
    if (!fd.Close()) return fail("cannot write " + temp);
    if (BeforeRenameHook()) {
        try {
            BeforeRenameHook()();
        } catch (...) {
            ::unlink(temp.c_str());
            throw;
        }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path);
    if (syncFolder) SyncDirectory(FolderOf(path));
    return true;
}

// Held while a file is written or removed: the background writer must not put back an older
// content over a file written or removed meanwhile by another thread. One per file, so that a
// file written now does not wait for another one's sync; an entry lives only while someone holds
// or waits for its file, so the map holds no more than the files being written at once.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        Locks& all = locks();
        {
            std::lock_guard<std::mutex> lock(all.mutex);
            auto [it, added] = all.byPath.try_emplace(path);
            entry_ = &*it;
            ++entry_->second.users;
        }
        entry_->second.mutex.lock();
    }
    ~FileLock() {
        entry_->second.mutex.unlock();
        Locks& all = locks();
        std::lock_guard<std::mutex> lock(all.mutex);
        if (--entry_->second.users == 0) all.byPath.erase(entry_->first);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    struct Entry {
        std::mutex mutex;  // the file's: held while it is written or removed
        int users = 0;     // holding or waiting for `mutex`
    };
    struct Locks {
        std::mutex mutex;  // guards `byPath` and each entry's `users`
        std::unordered_map<std::string, Entry> byPath;  // nodes: an entry stays where it is
    };
    static Locks& locks() {
        static Locks all;
        return all;
    }
    std::pair<const std::string, Entry>* entry_;
};

// Writes what is kept (a retry waits out its pause unless `now`); the folders of the files that
// went through are synced once each. False when something is still kept.
bool WriteKept(bool now) {
    static std::mutex passes;  // one pass at a time
    std::lock_guard<std::mutex> pass(passes);
    Kept& k = kept();
    std::vector<std::string> due;
    {
        std::lock_guard<std::mutex> lock(k.mutex);
        for (KeptWrite& w : k.writes) {
            if (!now && w.skip > 0) {
                --w.skip;
                continue;
            }
            due.push_back(w.path);
        }
    }
    std::vector<std::string> folders;
    for (const std::string& path : due) {
        FileLock file(path);
        std::string content;
        {
            // Written or removed meanwhile by another thread: nothing of it is left to write;
            // kept anew: the newest content goes.
            std::lock_guard<std::mutex> lock(k.mutex);
            const KeptWrite* latest = FindKept(k.writes, path);
            if (!latest) continue;
            content = latest->content;
        }
        std::string error;
        bool written = false;
        try {
            written = WriteNow(path, content, &error, false);
        } catch (const std::exception& e) {
            error = e.what();
        }
        const std::string folder = FolderOf(path);
        if (written && !InScratchFolder(path) &&
            std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
        std::lock_guard<std::mutex> lock(k.mutex);
        KeptWrite* still = FindKept(k.writes, path);
        if (!still) continue;  // removed meanwhile
        if (written) {
            if (still->failures > 0)
                Log::Info("Saved " + path + " after " + std::to_string(still->failures) +
                          " failed attempt(s)");
            // Kept anew meanwhile (by another thread's batch): that content is still to write.
            if (still->content == content)
                std::erase_if(k.writes, [&](const KeptWrite& x) { return x.path == path; });
        } else {
            if (still->failures++ == 0) Log::Error("Not saved, will try again: " + error);
            still->skip = WriteBatch::kRetryInterval;
        }
    }
    for (const std::string& folder : folders) SyncDirectory(folder);
    std::lock_guard<std::mutex> lock(k.mutex);
    return k.writes.empty();
}
}  // namespace

void MarkScratchFolder(const std::string& folder) {
    Kept& k = kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    k.scratch.push_back(folder + "/");
}

void UnmarkScratchFolder(const std::string& folder) {
    Kept& k = kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    auto it = std::find(k.scratch.begin(), k.scratch.end(), folder + "/");
    if (it != k.scratch.end()) k.scratch.erase(it);
}

bool InScratchFolder(const std::string& path) {
    Kept& k = kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    for (const std::string& folder : k.scratch)
        if ((path + "/").starts_with(folder)) return true;
    return false;
}

ScratchFolder::ScratchFolder(const std::vector<std::string>& parents, const std::string& prefix) {
    std::string reasons;
    for (const std::string& parent : parents) {
        std::string base = parent + "/" + prefix + "XXXXXX";
        if (::mkdtemp(base.data())) {
            path_ = base;
            MarkScratchFolder(path_);
            return;
        }
        reasons += (reasons.empty() ? "" : "; ") + parent + ": " + std::strerror(errno);
    }
    throw std::runtime_error("cannot make a folder " + prefix + "XXXXXX (" + reasons + ")");
}

ScratchFolder::~ScratchFolder() {
    UnmarkScratchFolder(path_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::optional<std::string> ReadAll(const std::string& path, std::string* error, size_t maxBytes) {
    if (std::optional<std::string> content = KeptContent(path)) {
        if (content->size() <= maxBytes) return content;
        if (error) *error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    // Non-blocking, so that a FIFO in the file's place cannot hold the game at its open.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        SetError(error, "cannot open " + path, errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        SetError(error, "cannot read " + path, errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        if (error) *error = NotRegular(path, st.st_mode);
        return std::nullopt;
    }
    auto tooLarge = [&] {
        if (error) *error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    };
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return tooLarge();
    // The size may change while we read: read to the end, but never keep more than the cap.
    std::string content;
    content.reserve(static_cast<size_t>(st.st_size));
    char buffer[64 << 10];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, "cannot read " + path, errno);
            return std::nullopt;
        }
        if (n == 0) return content;
        if (content.size() + static_cast<size_t>(n) > maxBytes) return tooLarge();
        content.append(buffer, static_cast<size_t>(n));
    }
}

struct BackgroundWriter::State {
    std::condition_variable work;
    bool running = true;
    bool due = false;
    std::thread thread;
};

namespace {

// Guards `writer` (which background writer runs, if one does) and its flags.
std::mutex writerMutex;
BackgroundWriter::State* writer = nullptr;

// Hands the kept writes to the background writer; false when none runs.
bool WriteInBackground() {
    std::lock_guard<std::mutex> lock(writerMutex);
    if (!writer) return false;
    writer->due = true;
    writer->work.notify_one();
    return true;
}

void WriteWhenDue(BackgroundWriter::State& s) {
    std::unique_lock<std::mutex> lock(writerMutex);
    for (;;) {
        s.work.wait(lock, [&] { return s.due || !s.running; });
        if (!s.running) return;
        s.due = false;
        lock.unlock();
        WriteKept(false);
        lock.lock();
    }
}

}  // namespace

BackgroundWriter::BackgroundWriter() : state_(std::make_unique<State>()) {
    std::lock_guard<std::mutex> lock(writerMutex);
    if (writer) throw std::logic_error("a background writer runs already");
    writer = state_.get();
    state_->thread = std::thread(WriteWhenDue, std::ref(*state_));
}

bool BackgroundWriter::Running() {
    std::lock_guard<std::mutex> lock(writerMutex);
    return writer != nullptr;
}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard<std::mutex> lock(writerMutex);
        writer = nullptr;
        state_->running = false;
        state_->work.notify_all();
    }
    state_->thread.join();
    WriteKept(true);
}

WriteBatch::WriteBatch() { ++batchDepth; }

WriteBatch::~WriteBatch() {
    if (--batchDepth == 0 && !WriteInBackground()) WriteKept(false);
}

bool RetryKeptWrites() { return WriteKept(true); }

bool IsKept(const std::string& path) { return KeptContent(path).has_value(); }

bool WriteAtomically(const std::string& path, const std::string& content, std::string* error) {
    if (batchDepth > 0) {
        Kept& k = kept();
        std::lock_guard<std::mutex> lock(k.mutex);
        if (KeptWrite* w = FindKept(k.writes, path)) {
            w->content = content;
        } else {
            k.writes.push_back({path, content});
        }
        return true;
    }
    FileLock file(path);
    if (!WriteNow(path, content, error, true)) return false;
    // What a failed batch kept for this file is older than what is there now.
    Kept& k = kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    std::erase_if(k.writes, [&](const KeptWrite& w) { return w.path == path; });
    return true;
}

bool IsRegularOrMissing(const std::string& path, std::string* error) {
    if (IsKept(path)) return true;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISREG(st.st_mode)) return true;
    if (error) *error = NotRegular(path, st.st_mode);
    return false;
}

bool Exists(const std::string& path) {
    if (IsKept(path)) return true;
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool CreateDirectories(const std::string& path, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec && !IsDirectory(path)) {
        if (error) *error = "cannot create folder " + path + ": " + ec.message();
        return false;
    }
    return true;
}

bool Remove(const std::string& path) {
    FileLock file(path);
    bool wasKept = false;
    {
        Kept& k = kept();
        std::lock_guard<std::mutex> lock(k.mutex);
        wasKept = std::erase_if(k.writes, [&](const KeptWrite& w) { return w.path == path; }) > 0;
    }
    std::error_code ec;
    return std::filesystem::remove(path, ec) || wasKept;
}

bool IsTemporaryName(const std::string& name) {
    size_t mark = name.size() < kTemporaryMark.size() + kTemporaryRandom
                      ? std::string::npos
                      : name.size() - kTemporaryRandom - kTemporaryMark.size();
    if (mark == std::string::npos || mark == 0) return false;
    if (name.compare(mark, kTemporaryMark.size(), kTemporaryMark) != 0) return false;
    for (size_t i = name.size() - kTemporaryRandom; i < name.size(); ++i) {
        const char c = name[i];
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

int RemoveLeftoverTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryName(name)) continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        // Only our own leftovers: plain files, never a folder or a link someone put there.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

void SetBeforeRenameHookForTests(std::function<void()> hook) {
    BeforeRenameHook() = std::move(hook);
}

}  // namespace engine::fileio
