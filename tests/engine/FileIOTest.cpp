// Whole-file reads that refuse what is no plain file, and atomic writes that two processes can
// run at once on the same file, killed at any moment, without a torn or foreign result.
#include "engine/FileIO.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "engine/Runtime.h"
#include "tests/harness/Harness.h"
#include "tests/harness/UnusualFiles.h"

namespace fileio = engine::fileio;

namespace {

TEST(FileIO, WhatIsNoRegularFileOrTooLargeIsRefusedAtOnceWithItsReason) {
    harness::TempFolder folder;
    const std::string path = folder.path() + "/data.txt";
    constexpr size_t kLimit = 4096;
    for (const harness::UnusualFileCase& c : harness::UnusualFileCases()) {
        harness::MakeUnusualFile(c.kind, path, kLimit);
        std::string error;
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(fileio::ReadAll(path, &error, kLimit)) << c.label;
        // A FIFO with no writer would block a plain open for good.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.label;
        EXPECT_EQ(error, path + " " + c.reason + (c.kind == harness::UnusualFile::OverSize
                                                      ? " " + std::to_string(kLimit) + " bytes"
                                                      : ""))
            << c.label;
    }
    // The limit itself is allowed, and a link to a plain file is followed.
    std::filesystem::remove_all(path);
    ASSERT_TRUE(fileio::WriteAtomically(path, std::string(kLimit, 'y')));
    std::filesystem::create_symlink(path, path + ".link");
    EXPECT_EQ(fileio::ReadAll(path + ".link", nullptr, kLimit), std::string(kLimit, 'y'));
    std::string error;
    EXPECT_FALSE(fileio::ReadAll(folder.path() + "/missing", &error));
    EXPECT_EQ(error, "cannot open " + folder.path() + "/missing: No such file or directory");
}

TEST(FileIO, EachWriteHasItsOwnTemporaryFileAndLeftoversAreRecognised) {
    harness::TempFolder folder;
    const std::string path = folder.path() + "/prefs.txt";
    std::vector<std::string> seen;
    fileio::SetBeforeRenameHookForTests([&] {
        for (const auto& e : std::filesystem::directory_iterator(folder.path()))
            if (fileio::IsTemporaryName(e.path().filename().string()))
                seen.push_back(e.path().filename().string());
    });
    ASSERT_TRUE(fileio::WriteAtomically(path, "one"));
    ASSERT_TRUE(fileio::WriteAtomically(path, "two"));
    fileio::SetBeforeRenameHookForTests({});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_TRUE(seen[0].starts_with("prefs.txt.tmp-")) << seen[0];
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0644));

    const std::pair<const char*, bool> names[] = {
        {"prefs.txt.tmp-a1B2c3", true}, {"Solataire.txt.tmp-ZZZZZZ", true},
        {"prefs.txt.tmp", false},       {"prefs.txt.tmp-abc", false},
        {".tmp-abcdef", false},         {"prefs.txt.tmp-ab.def", false},
        {"prefs.txt", false},
    };
    for (const auto& [name, temporary] : names)
        EXPECT_EQ(fileio::IsTemporaryName(name), temporary) << name;

    // Only our plain leftovers go; a folder or a link with such a name stays.
    for (const char* name : {"a.tmp-111111", "b.tmp-222222"})
        ASSERT_TRUE(fileio::WriteAtomically(folder.path() + "/" + name, "half"));
    std::filesystem::create_directory(folder.path() + "/c.tmp-333333");
    std::filesystem::create_symlink(path, folder.path() + "/d.tmp-444444");
    EXPECT_EQ(fileio::RemoveLeftoverTemporaries(folder.path()), 2);
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/c.tmp-333333"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() + "/d.tmp-444444"));
    EXPECT_EQ(fileio::ReadAll(path), "two");
}

TEST(FileIO, AFailedWriteLeavesNoTemporaryFileBehind) {
    harness::TempFolder folder;
    const std::string path = folder.path() + "/in-the-way";
    std::filesystem::create_directory(path);  // a rename cannot replace a folder
    std::string error;
    EXPECT_FALSE(fileio::WriteAtomically(path, "text", &error));
    EXPECT_EQ(error, "cannot replace " + path + ": Is a directory");
    fileio::SetBeforeRenameHookForTests([] { throw std::runtime_error("power cut"); });
    EXPECT_THROW(fileio::WriteAtomically(folder.path() + "/other", "text"), std::runtime_error);
    fileio::SetBeforeRenameHookForTests({});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_FALSE(fileio::WriteAtomically(folder.path() + "/no/such/folder/file", "x", &error));
    EXPECT_TRUE(error.starts_with("cannot create a temporary file next to ")) << error;
}

// Saves made inside a batch reach the disk when it closes, each file once with its last content;
// meanwhile every read sees them as if they were there.
TEST(FileIO, ABatchKeepsItsWritesUntilItClosesAndReadsSeeThem) {
    harness::TempFolder folder;
    const std::string path = folder.path() + "/params.txt";
    const std::string gone = folder.path() + "/gone.txt";
    ASSERT_TRUE(fileio::WriteAtomically(path, "old"));
    int renames = 0;
    fileio::SetBeforeRenameHookForTests([&] { ++renames; });
    {
        fileio::WriteBatch outer;
        EXPECT_TRUE(fileio::WriteAtomically(path, "one"));
        {
            fileio::WriteBatch inner;  // only the outermost close writes
            EXPECT_TRUE(fileio::WriteAtomically(path, "two"));
            EXPECT_TRUE(fileio::WriteAtomically(gone, "brief"));
        }
        EXPECT_EQ(renames, 0);
        EXPECT_EQ(fileio::ReadAll(path), "two");
        EXPECT_TRUE(fileio::IsKept(path));
        EXPECT_TRUE(fileio::Exists(gone));
        EXPECT_TRUE(fileio::IsRegularOrMissing(gone));
        std::string error;
        EXPECT_FALSE(fileio::ReadAll(path, &error, 2));
        EXPECT_EQ(error, path + " is larger than 2 bytes");
        // Removed before it was written: it never reaches the disk.
        EXPECT_TRUE(fileio::Remove(gone));
        EXPECT_FALSE(fileio::Exists(gone));
        std::ifstream onDisk(path);
        std::string text;
        std::getline(onDisk, text);
        EXPECT_EQ(text, "old");
    }
    fileio::SetBeforeRenameHookForTests({});
    EXPECT_EQ(renames, 1);
    EXPECT_FALSE(fileio::IsKept(path));
    EXPECT_EQ(fileio::ReadAll(path), "two");
    EXPECT_FALSE(std::filesystem::exists(gone));
    EXPECT_TRUE(fileio::RetryKeptWrites());
}

std::string OnDisk(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// With a background writer (the window), a frame's close hands its writes to the writer's
// thread: reads see them kept meanwhile, a write made by another thread while the writer is at
// that file is the one that stays, and the writer's end writes what is still kept.
TEST(FileIO, ABackgroundWriterWritesBesideTheFramesAndNeverPutsBackOlderContent) {
    harness::TempFolder folder;
    const std::string path = folder.path() + "/coins.txt";
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, letGo = false;
    std::atomic<int> renames{0};
    fileio::SetBeforeRenameHookForTests([&] {
        if (renames++ > 0) return;  // only the writer's first write is held, before its rename
        std::unique_lock<std::mutex> lock(mutex);
        held = true;
        changed.notify_all();
        changed.wait(lock, [&] { return letGo; });
    });
    {
        engine::Runtime writer(engine::Runtime::kWriter);
        {
            fileio::WriteBatch frame;
            EXPECT_TRUE(fileio::WriteAtomically(path, "10"));
        }
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return held; });
        }
        EXPECT_EQ(fileio::ReadAll(path), "10");
        EXPECT_TRUE(fileio::IsKept(path));
        std::thread elsewhere([&] { EXPECT_TRUE(fileio::WriteAtomically(path, "25")); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // at the file's door
        {
            std::lock_guard<std::mutex> lock(mutex);
            letGo = true;
            changed.notify_all();
        }
        elsewhere.join();
    }
    EXPECT_EQ(OnDisk(path), "25");
    EXPECT_FALSE(fileio::IsKept(path));
    {
        engine::Runtime writer(engine::Runtime::kWriter);
        fileio::WriteBatch frame;
        EXPECT_TRUE(fileio::WriteAtomically(path, "40"));
    }
    fileio::SetBeforeRenameHookForTests({});
    EXPECT_FALSE(fileio::IsKept(path));
    EXPECT_EQ(OnDisk(path), "40");
}

// A frame is a batch. A kept write that cannot be made at the frame's end stays kept (reads still
// see it), is logged once, tried again about once a second, and goes through once the way is
// clear. A write outside a batch that goes through meanwhile replaces it.
TEST(FileIO, AKeptWriteThatFailsIsTriedAgainUntilItGoesThrough) {
    harness::Headless h;
    const std::string path = h.dataFolder() + "/coins.txt";
    std::filesystem::create_directory(path);  // the rename cannot replace it
    h.engine().Post([&] { fileio::WriteAtomically(path, "250"); });
    h.Frame();
    EXPECT_EQ(fileio::ReadAll(path), "250");
    h.Frame(3 * fileio::WriteBatch::kRetryInterval);
    EXPECT_EQ(h.LogCount("Not saved, will try again: cannot replace " + path + ": Is a directory"),
              1);
    EXPECT_TRUE(fileio::IsKept(path));
    std::filesystem::remove(path);
    h.Frame(fileio::WriteBatch::kRetryInterval + 1);
    EXPECT_FALSE(fileio::IsKept(path));
    EXPECT_TRUE(h.Logged("Saved " + path + " after 3 failed attempt(s)", engine::LogLevel::Info));
    std::ifstream onDisk(path);
    std::string text;
    std::getline(onDisk, text);
    EXPECT_EQ(text, "250");

    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    h.engine().Post([&] { fileio::WriteAtomically(path, "300"); });
    h.Frame();
    EXPECT_FALSE(fileio::RetryKeptWrites());
    std::filesystem::remove(path);
    EXPECT_TRUE(fileio::WriteAtomically(path, "310"));
    EXPECT_FALSE(fileio::IsKept(path));
    EXPECT_TRUE(fileio::RetryKeptWrites());
    EXPECT_EQ(fileio::ReadAll(path), "310");
}

TEST(FileIO, AScratchFolderHoldsWhatIsInsideItAndNothingBeside) {
    harness::TempFolder folder;
    const std::string scratch = folder.path() + "/run";
    std::filesystem::create_directory(scratch);
    fileio::MarkScratchFolder(scratch);
    EXPECT_TRUE(fileio::InScratchFolder(scratch));
    EXPECT_TRUE(fileio::InScratchFolder(scratch + "/tournament.sqlite"));
    EXPECT_TRUE(fileio::InScratchFolder(scratch + "/Resources/picture.png"));
    EXPECT_FALSE(fileio::InScratchFolder(scratch + "-2/tournament.sqlite"));
    EXPECT_FALSE(fileio::InScratchFolder(folder.path() + "/Solataire.txt"));
    // Written in place, never through a temporary file; what is in the way is still refused.
    int renames = 0;
    fileio::SetBeforeRenameHookForTests([&] { ++renames; });
    EXPECT_TRUE(fileio::WriteAtomically(scratch + "/Solataire.txt", "a longer first text"));
    EXPECT_TRUE(fileio::WriteAtomically(scratch + "/Solataire.txt", "kept"));
    fileio::SetBeforeRenameHookForTests({});
    EXPECT_EQ(renames, 0);
    EXPECT_EQ(fileio::ReadAll(scratch + "/Solataire.txt"), "kept");
    std::filesystem::create_directory(scratch + "/in-the-way");
    std::string error;
    EXPECT_FALSE(fileio::WriteAtomically(scratch + "/in-the-way", "x", &error));
    EXPECT_EQ(error, "cannot write " + scratch + "/in-the-way: Is a directory");
    fileio::UnmarkScratchFolder(scratch);
    EXPECT_FALSE(fileio::InScratchFolder(scratch + "/tournament.sqlite"));
}

// Two processes write the same file over and over, each its own whole content, and both are
// killed at random moments: the file is always exactly one writer's content.
TEST(FileIO, TwoWritersKilledAtRandomLeaveOneWritersWholeContent) {
    harness::TempFolder folder;
    const std::string path = folder.path() + "/shared.txt";
    auto content = [](char writer, int round) {
        return std::string(1, writer) + std::to_string(round) + ":" +
               std::string(20000 + round % 1000, writer) + "\n";
    };
    auto whole = [&](const std::string& text) {
        if (text.size() < 3 || text.back() != '\n') return false;
        size_t colon = text.find(':');
        if (colon == std::string::npos) return false;
        return text == content(text[0], std::stoi(text.substr(1, colon - 1)));
    };
    std::mt19937 random(12345);
    constexpr int kRounds = 150;
    int kills = 0;
    for (int round = 0; round < kRounds; ++round) {
        pid_t writers[2];
        for (int w = 0; w < 2; ++w) {
            writers[w] = fork();
            ASSERT_GE(writers[w], 0);
            if (writers[w] == 0) {
                for (int n = 0;; ++n) fileio::WriteAtomically(path, content(w ? 'B' : 'A', n));
            }
        }
        for (pid_t writer : writers) {
            usleep(std::uniform_int_distribution<int>(0, 3000)(random));
            kill(writer, SIGKILL);
        }
        for (pid_t writer : writers) {
            int status = 0;
            waitpid(writer, &status, 0);
            kills += WIFSIGNALED(status) ? 1 : 0;
        }
        if (!fileio::Exists(path)) continue;  // killed before the first rename
        auto text = fileio::ReadAll(path);
        ASSERT_TRUE(text && whole(*text)) << "round " << round << ": torn file of "
                                          << (text ? text->size() : 0) << " bytes";
    }
    EXPECT_EQ(kills, 2 * kRounds);
    fileio::RemoveLeftoverTemporaries(folder.path());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
