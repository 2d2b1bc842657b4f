#pragma once
// Whole-file reads and crash-safe whole-file writes: the new content goes to a temporary file of
// its own (a unique name next to the target, created exclusively) that is flushed to disk and
// then renamed over the old one, so a crash leaves either the old file or the new one, never
// half of either, and two writers never share a temporary file. Saves made inside a frame wait
// for its end (WriteBatch), so a frame that changes several things pays for one disk sync per
// file and one per folder.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Runtime;
}

namespace engine::fileio {

// What one read takes in at most unless its caller knows better; every kind of file the game
// reads has its own, smaller cap.
inline constexpr size_t kMaxReadBytes = 64u << 20;

// The whole content of a regular file (a link to one is followed). A FIFO, a device, a folder,
// or a file larger than `maxBytes` is refused with the reason in `error`, without blocking and
// without holding more than `maxBytes` in memory.
std::optional<std::string> ReadAll(const std::string& path, std::string* error = nullptr,
                                   size_t maxBytes = kMaxReadBytes);
// Inside a WriteBatch, the content is kept and written when the batch closes; true then means
// only that it is kept.
bool WriteAtomically(const std::string& path, const std::string& content,
                     std::string* error = nullptr);
// Exists, IsRegularOrMissing, ReadAll and Remove see a kept write as if it were on disk.
bool Exists(const std::string& path);
// False, with the reason ("<path> is a FIFO, not a regular file"), when something other than a
// regular file (or a link to one) is at `path`; true when a regular file or nothing is there.
bool IsRegularOrMissing(const std::string& path, std::string* error = nullptr);
bool IsDirectory(const std::string& path);
bool CreateDirectories(const std::string& path, std::string* error = nullptr);
bool Remove(const std::string& path);

// Whether `name` (a bare file name) is one of WriteAtomically's temporary files.
bool IsTemporaryName(const std::string& name);
// Removes the temporary files a crash left directly in `folder`; returns how many went. Only
// call it while no other writer can be at work there (the data folder's lock is held).
int RemoveLeftoverTemporaries(const std::string& folder);

// While a batch is open on a thread (the frame loop opens one around each frame's work), that
// thread's atomic writes are kept in memory, the last content per file, and written together
// when the outermost batch closes: each file flushed and renamed into place, then each folder
// synced once. A write that fails then stays kept (logged once), is tried again about once a
// second at later closes, and once more by RetryKeptWrites.
class WriteBatch {
public:
    // Closes skipped after a failed write before the next attempt.
    static constexpr int kRetryInterval = 60;
    WriteBatch();
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
};
// The background writer's thread, started and joined by the engine's Runtime
// (engine/Runtime.h): while it runs, what a batch kept is written there when the batch closes,
// so that a frame never waits for the disk; reads see it kept until it is there. Its end writes
// what is still kept. Without one, a batch's close writes it on the closing thread.
class BackgroundWriter {
public:
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;
    // Whether one runs now.
    static bool Running();

    struct State;

private:
    friend class engine::Runtime;
    BackgroundWriter();
    std::unique_ptr<State> state_;
};
// Writes what failed writes left kept, at once; false when something is still kept.
bool RetryKeptWrites();
// Whether a write to `path` waits in memory (kept by a batch, or failed and kept).
bool IsKept(const std::string& path);

// A folder made for one run and removed at its end (a bot's own data folder): nothing in it
// outlives the process, so its files are written in place and never synced to disk, and the
// stores in it commit without syncing or journal files.
void MarkScratchFolder(const std::string& folder);
void UnmarkScratchFolder(const std::string& folder);
// Whether `path` is a marked folder or lies inside one.
bool InScratchFolder(const std::string& path);

// Such a folder, owned: made under the first of `parents` that takes it, named `prefix` and a
// unique ending, marked while it lives and removed with everything in it at its end. Throws
// std::runtime_error when no parent takes it.
class ScratchFolder {
public:
    ScratchFolder(const std::vector<std::string>& parents, const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Tests stand in for a crash here: called after the temporary file is complete and before the
// rename.
void SetBeforeRenameHookForTests(std::function<void()> hook);

}  // namespace engine::fileio
