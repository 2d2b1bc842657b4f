// One game at a time on a data folder: a second one is told which folder and which process hold
// it, and the lock goes with its holder, also when the holder is killed.
#include "platform/DataFolder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "tests/harness/Harness.h"
#include "tests/harness/Program.h"

namespace {

std::optional<std::string> SecondLockError(const std::string& folder) {
    try {
        platform::DataFolderLock second(folder);
    } catch (const platform::DataFolderInUse& e) {
        EXPECT_EQ(e.folder(), folder);
        return e.what();
    }
    return std::nullopt;
}

TEST(DataFolderLock, ASecondGameOnTheFolderIsToldWhichFolderAndProcessHoldIt) {
    harness::TempFolder folder;
    {
        platform::DataFolderLock first(folder.path());
        ASSERT_TRUE(first.held());
        EXPECT_EQ(SecondLockError(folder.path()),
                  "the data folder " + folder.path() + " is in use by another Cardivo (process " +
                      std::to_string(getpid()) +
                      "); close that game first, or start this one with --data-dir on another "
                      "folder");
    }
    platform::DataFolderLock again(folder.path());  // released with its holder
    EXPECT_TRUE(again.held());
}

TEST(DataFolderLock, AHolderKilledOutrightReleasesTheFolder) {
    harness::TempFolder folder;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        platform::DataFolderLock lock(folder.path());
        char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(3);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    auto error = SecondLockError(folder.path());
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("(process " + std::to_string(holder) + ")"), std::string::npos);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(SecondLockError(folder.path()), std::nullopt);
}

TEST(DataFolderLock, AFolderWhereNoLockCanBeMadeRunsUnlockedWithAWarning) {
    harness::TempFolder folder;
    engine::Log::StartCapture();
    engine::Log::ClearCaptured();
    std::filesystem::create_directory(folder.path() + "/cardivo.lock");  // in the lock's way
    platform::DataFolderLock blocked(folder.path());
    EXPECT_FALSE(blocked.held());
    ASSERT_EQ(engine::Log::Captured().size(), 1u);
    EXPECT_TRUE(engine::Log::Captured()[0].text.starts_with(
        "Data folder: cannot lock " + folder.path() + "/cardivo.lock ("))
        << engine::Log::Captured()[0].text;
    // No folder means nothing kept, and never a lock file at the file system's root.
    platform::DataFolderLock none("");
    EXPECT_FALSE(none.held());
    EXPECT_EQ(engine::Log::Captured().size(), 1u);
    engine::Log::StopCapture();
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The folder holds the player's token in its parameter file: both are their owner's only, a
// folder and file an older game left readable too, and the file stays so as the game saves it.
TEST(DataFolderModes, TheFolderAndTheTokensFileAreTheOwnersOnlyOldOnesToo) {
    harness::TempFolder root;
    const std::string fresh = root.path() + "/fresh/cardivo";
    const std::string old = root.path() + "/old";
    std::filesystem::create_directory(old);
    std::ofstream(old + "/Solataire.txt") << "250\n";  // 250 coins
    ::chmod(old.c_str(), 0755);
    ::chmod((old + "/Solataire.txt").c_str(), 0644);
    for (const std::string& folder : {fresh, old}) {
        const auto run = harness::RunProgram(CARDIVO_BINARY, "--headless --bot --data-dir " + folder);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(ModeOf(folder), 0700u) << folder;
        EXPECT_EQ(ModeOf(folder + "/Solataire.txt"), 0600u) << folder;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(ModeOf(root.path() + "/fresh"), 0777u & ~mask);  // not the folders above it
    // The old file was saved again by the match (its best score), keeping its mode and coins.
    const auto text = engine::fileio::ReadAll(old + "/Solataire.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->substr(0, 4), "250\n");
    EXPECT_GT(text->size(), 4u);

    // A link in the file's place is refused, and what it points at is left as it was.
    const std::string elsewhere = root.path() + "/elsewhere.txt";
    std::ofstream(elsewhere) << "x";
    ::chmod(elsewhere.c_str(), 0644);
    const std::string linked = root.path() + "/linked";
    std::filesystem::create_directory(linked);
    std::filesystem::create_symlink(elsewhere, linked + "/Solataire.txt");
    std::string error;
    EXPECT_FALSE(platform::KeepFilePrivate(linked + "/Solataire.txt", &error));
    EXPECT_NE(error.find("cannot open " + linked + "/Solataire.txt"), std::string::npos) << error;
    EXPECT_EQ(ModeOf(elsewhere), 0644u);

    // Any other stored file is written as before: readable by all, whatever the umask leaves.
    const std::string other = old + "/other.txt";
    ASSERT_TRUE(engine::fileio::WriteAtomically(other, "a"));
    EXPECT_EQ(ModeOf(other), 0644u);
}

}  // namespace
