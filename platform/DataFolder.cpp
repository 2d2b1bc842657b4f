#include "platform/DataFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/FileIO.h"
#include "engine/Log.h"

namespace platform {

std::string ResolveDataFolder(const std::optional<std::string>& commandLine) {
    if (commandLine && !commandLine->empty()) return *commandLine;
    if (const char* env = std::getenv("CARDIVO_DATA_DIR"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/cardivo";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/cardivo";
}

bool EnsureDataFolder(const std::string& folder, std::string* error) {
    if (!engine::fileio::CreateDirectories(folder, error)) return false;
    // Only the folder itself: the folders above it are the player's own business.
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0 && (st.st_mode & 0077) != 0 &&
        ::chmod(folder.c_str(), st.st_mode & 0700) != 0)
        engine::Log::Warning("Data folder: cannot make " + folder + " private (" +
                             std::strerror(errno) + ")");
    return true;
}

bool KeepFilePrivate(const std::string& path, std::string* error) {
    const int fd =
        ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok && error) *error = path + " is not a plain file";
    if (ok && (st.st_mode & 0777) != 0600 && ::fchmod(fd, 0600) != 0) {
        ok = false;
        if (error) *error = "cannot make " + path + " private: " + std::strerror(errno);
    }
    ::close(fd);
    return ok;
}

DataFolderInUse::DataFolderInUse(const std::string& folder, const std::string& holder)
    : std::runtime_error("the data folder " + folder + " is in use by another Cardivo" + holder +
                         "; close that game first, or start this one with --data-dir on "
                         "another folder"),
      folder_(folder) {}

namespace {
// " (process 1234)" from what the holder wrote into the lock file, or "" when it says nothing
// sensible.
std::string HolderOf(int fd) {
    char text[24] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return "";
    char* end = nullptr;
    long pid = std::strtol(text, &end, 10);
    if (pid <= 0 || end == text) return "";
    return " (process " + std::to_string(pid) + ")";
}
}  // namespace

DataFolderLock::DataFolderLock(const std::string& folder) {
    if (folder.empty()) return;  // nothing is kept, so nothing to guard (and no lock at the root)
    const std::string path = folder + "/" + std::string(kFileName);
    // Never through a link, never blocking on something odd in its place.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
        errno = EINVAL;
    }
    if (fd < 0) {
        engine::Log::Warning("Data folder: cannot lock " + path + " (" + std::strerror(errno) +
                             "); a second game on this folder would not be told");
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        const std::string holder = HolderOf(fd);
        ::close(fd);
        if (code == EWOULDBLOCK) throw DataFolderInUse(folder, holder);
        engine::Log::Warning("Data folder: cannot lock " + path + " (" + std::strerror(code) +
                             "); a second game on this folder would not be told");
        return;
    }
    fd_ = fd;
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) != 0 ||
        ::pwrite(fd_, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
        engine::Log::Warning("Data folder: cannot note this game's process in " + path);
}

DataFolderLock::~DataFolderLock() {
    // Closing drops the lock; the file stays, so no second game can lock a file we unlinked.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
