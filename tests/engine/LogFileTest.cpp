// The log file: every line reaches it at once, it keeps the last few megabytes, and something
// that is not a plain file in its place is refused without blocking the game.
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "engine/FileIO.h"
#include "tests/harness/Harness.h"
#include "tests/harness/UnusualFiles.h"

using engine::Log;

namespace {

struct LogFile : ::testing::Test {
    harness::TempFolder folder;
    std::string path = folder.path() + "/cardivo.log";
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override {
        Log::SetFile("");
        Log::SetConsoleEnabled(true);
    }
};

TEST_F(LogFile, ItKeepsTheLastFewMegabytesInTwoFiles) {
    ASSERT_TRUE(Log::SetFile(path));
    const std::string text(100, 'x');
    constexpr int kLines = 60000;  // about three times the limit
    for (int i = 0; i < kLines; ++i) Log::Info(std::to_string(i) + " " + text);
    const auto size = std::filesystem::file_size(path);
    const auto older = std::filesystem::file_size(path + ".1");
    EXPECT_LE(size, Log::kMaxFileBytes);
    EXPECT_LE(older, Log::kMaxFileBytes);
    EXPECT_GT(older, Log::kMaxFileBytes - 200);
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
    // The newest line is last in the file, and the two files join without a gap.
    std::string current = *engine::fileio::ReadAll(path);
    EXPECT_TRUE(current.ends_with("[info] " + std::to_string(kLines - 1) + " " + text + "\n"));
    std::string previous = *engine::fileio::ReadAll(path + ".1");
    int lastOld = std::stoi(previous.substr(previous.rfind("[info] ") + 7));
    EXPECT_EQ(current.substr(0, current.find('\n')),
              "[info] " + std::to_string(lastOld + 1) + " " + text);

    // A log already past the limit when the game starts is rotated at once.
    Log::SetFile("");
    harness::MakeUnusualFile(harness::UnusualFile::OverSize, path, Log::kMaxFileBytes);
    ASSERT_TRUE(Log::SetFile(path));
    Log::Info("fresh");
    EXPECT_EQ(engine::fileio::ReadAll(path), "[info] fresh\n");
    EXPECT_EQ(std::filesystem::file_size(path + ".1"), Log::kMaxFileBytes + 1);
}

TEST_F(LogFile, SomethingOtherThanAPlainFileInItsPlaceIsRefusedAtOnce) {
    Log::StartCapture();
    for (const harness::UnusualFileCase& c : harness::UnusualFileCases()) {
        if (c.kind == harness::UnusualFile::OverSize) continue;  // rotated, above
        SCOPED_TRACE(c.label);
        harness::MakeUnusualFile(c.kind, path, 0);
        Log::ClearCaptured();
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(Log::SetFile(path));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        ASSERT_EQ(Log::Captured().size(), 1u);
        EXPECT_TRUE(Log::Captured()[0].text.starts_with("Log: cannot write " + path + " ("))
            << Log::Captured()[0].text;
        EXPECT_TRUE(Log::Captured()[0].text.ends_with("); the log goes to the console only"));
        Log::Info("still logging");  // and nothing blocks or fails
    }
    Log::StopCapture();
}

}  // namespace
