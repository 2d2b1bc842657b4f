// One game at a time on a data folder: a second one is told which folder and which process hold
// it, and the lock goes with its holder, also when the holder is killed.
#include "platform/DataFolder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "engine/Log.h"
#include "tests/harness/Harness.h"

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

}  // namespace
