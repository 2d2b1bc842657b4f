// The stored preferences when the disk says no: a failed write stays pending and goes through
// once it can; a file that cannot be read is kept aside, never overwritten; what is too big to
// read back is never written.
#include "engine/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/FileIO.h"
#include "engine/Runtime.h"
#include "tests/harness/Harness.h"
#include "tests/harness/UnusualFiles.h"

using engine::LogLevel;
using engine::Preferences;

namespace {

// In the window saves go to disk beside the frames: a frame's change is kept for the writer,
// read back as it is, and on disk once the writer has been at it.
TEST(Preferences, WithABackgroundWriterAFrameLeavesItsChangesToTheWriter) {
    harness::Headless h;
    const std::string path = h.dataFolder() + "/preferences.txt";
    {
        engine::Runtime writer(engine::Runtime::kWriter);
        Preferences::SetInt("HighScore_PP", 1200);
        h.Frame();
        EXPECT_FALSE(h.engine().preferences().pending());
        EXPECT_EQ(engine::fileio::ReadAll(path), "i\tHighScore_PP\t1200\n");
    }
    EXPECT_FALSE(engine::fileio::IsKept(path));
    std::ifstream onDisk(path);
    std::string line;
    std::getline(onDisk, line);
    EXPECT_EQ(line, "i\tHighScore_PP\t1200");
}

TEST(Preferences, AFailedWriteStaysPendingAndIsRetriedUntilItGoesThrough) {
    harness::Headless h;
    const std::string path = h.dataFolder() + "/preferences.txt";
    std::filesystem::create_directory(path);  // the rename cannot replace it
    Preferences::SetInt("HighScore_PP", 900);
    h.Frame();
    EXPECT_TRUE(h.engine().preferences().pending());
    EXPECT_EQ(h.LogCount("Stored preferences not saved, will try again: cannot replace " + path +
                         ": Is a directory"),
              1);
    // Retried about once a second, logged once.
    h.Frame(3 * Preferences::kRetryInterval);
    EXPECT_EQ(h.LogCount("Stored preferences not saved, will try again: cannot replace " + path +
                         ": Is a directory"),
              1);
    std::filesystem::remove(path);
    h.Frame(Preferences::kRetryInterval + 1);
    EXPECT_FALSE(h.engine().preferences().pending());
    EXPECT_TRUE(h.Logged("Stored preferences saved after 3 failed attempt(s)", LogLevel::Info));
    EXPECT_EQ(engine::fileio::ReadAll(path), "i\tHighScore_PP\t900\n");

    // Save() does not wait for the next attempt, nor does closing the game.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    Preferences::SetInt("HighScore_PP", 950);
    h.Frame();
    std::filesystem::remove(path);
    Preferences::Save();
    EXPECT_EQ(engine::fileio::ReadAll(path), "i\tHighScore_PP\t950\n");
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    Preferences::SetInt("HighScore_PP", 990);
    h.Frame();
    std::filesystem::remove(path);
    h.Restart();
    EXPECT_EQ(Preferences::GetInt("HighScore_PP"), 990);
}

TEST(Preferences, AStoreThatCannotBeReadIsKeptAsideAndAFreshOneStarts) {
    for (const harness::UnusualFileCase& c : harness::UnusualFileCases()) {
        harness::Headless h;
        const std::string path = h.dataFolder() + "/preferences.txt";
        harness::MakeUnusualFile(c.kind, path, Preferences::kMaxFileBytes);
        h.Restart();
        EXPECT_FALSE(Preferences::HasKey("Sound")) << c.label;
        bool warned = false;
        for (const engine::LogLine& l : engine::Log::Captured())
            warned |= l.level == LogLevel::Warning &&
                      l.text.starts_with("Stored preferences unreadable (" + path + " " +
                                         c.reason) &&
                      l.text.ends_with("kept as " + path + ".unreadable, starting empty");
        EXPECT_TRUE(warned) << c.label << "\n" << h.LogText();
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path + ".unreadable")))
            << c.label;
        Preferences::SetString("Sound", "False");
        h.Frame();
        h.Restart();
        EXPECT_EQ(Preferences::GetString("Sound"), "False") << c.label;
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
    }
}

TEST(Preferences, KeysAndTextsTooLongToReadBackAreRefused) {
    harness::Headless h;
    struct Case {
        std::string key, text, error;
    };
    const Case cases[] = {
        {std::string(Preferences::kMaxKeyBytes + 1, 'k'), "v",
         "Stored preferences: refused a key of 257 bytes (at most 256)"},
        {"Name", std::string(Preferences::kMaxTextBytes + 1, 't'),
         "Stored preferences: refused a text of 65537 bytes (at most 65536)"},
    };
    for (const Case& c : cases) {
        Preferences::SetString(c.key, c.text);
        EXPECT_FALSE(Preferences::HasKey(c.key));
        EXPECT_TRUE(h.Logged(c.error, LogLevel::Error)) << c.error;
    }
    // The largest allowed ones read back whole.
    const std::string key(Preferences::kMaxKeyBytes, 'k');
    const std::string text(Preferences::kMaxTextBytes, 't');
    Preferences::SetString(key, text);
    h.Restart();
    EXPECT_EQ(Preferences::GetString(key), text);
}

}  // namespace
