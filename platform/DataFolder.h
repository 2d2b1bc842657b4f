#pragma once
// The persistent data folder: --data-dir, else CARDIVO_DATA_DIR, else $XDG_DATA_HOME/cardivo,
// else ~/.local/share/cardivo.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

std::string ResolveDataFolder(const std::optional<std::string>& commandLine);
// Creates the folder when missing and makes it its owner's only (0700: it holds the player's
// token); false (with the reason) when it cannot be made.
bool EnsureDataFolder(const std::string& folder, std::string* error);
// Makes the file at `path` its owner's only (0600), creating it empty when missing, for a file
// that holds a secret; stored files keep that mode when they are written again. A link or
// anything but a plain file is refused. False (with the reason) when it cannot be done.
bool KeepFilePrivate(const std::string& path, std::string* error);

// A second game on a folder that another game holds.
class DataFolderInUse : public std::runtime_error {
  public:
    DataFolderInUse(const std::string& folder, const std::string& holder);
    const std::string& folder() const { return folder_; }

  private:
    std::string folder_;
};

// One game at a time on a data folder: two would take turns on the same preferences, parameter
// file and store, each overwriting what the other saved. The lock is the file "cardivo.lock" in
// the folder, locked for as long as this lives (the system drops it when the process ends, also
// on a crash) and holding the holder's process id for the message a second game shows.
class DataFolderLock {
  public:
    static constexpr std::string_view kFileName = "cardivo.lock";

    // Takes the lock, or throws DataFolderInUse naming the folder. A folder where no lock file
    // can be made (read-only, say) gives an unheld lock and a warning in the log: such a game
    // cannot save anything that a second one could spoil.
    explicit DataFolderLock(const std::string& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace platform
