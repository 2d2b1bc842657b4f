#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "platform/TournamentStore.h"
#include "tests/harness/Harness.h"

using platform::ReportOutcome;
using platform::TournamentStore;

namespace {

// The helpers damage and inspect the store's file through this path, so it must match the name the
// store itself uses.
std::string StorePath(const std::string& folder) {
    return folder + "/tournament.sqlite";
}

// Matches a part of the line, and only at error level; the same text logged as a warning does not
// count.
bool LoggedErrorContaining(std::string_view part) {
    for (const engine::LogLine& line : engine::Log::Captured())
        if (line.level == engine::LogLevel::Error && line.text.find(part) != std::string::npos)
            return true;
    return false;
}

// The reports of a match as another process would read them: (score, is_repeat) in order.
std::vector<std::pair<int, int>> ReportsOnDisk(const std::string& folder, int64_t matchId) {
    sqlite3* db = nullptr;
    std::vector<std::pair<int, int>> rows;
    // Opening read-only keeps this helper from creating a missing file or changing the rows it
    // reports. If the open fails, the result is simply empty.
    if (sqlite3_open_v2(StorePath(folder).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT score, is_repeat FROM reports WHERE match_id = ? ORDER BY id",
                           -1, &s, nullptr);
        sqlite3_bind_int64(s, 1, matchId);
        while (sqlite3_step(s) == SQLITE_ROW)
            rows.emplace_back(sqlite3_column_int(s, 0), sqlite3_column_int(s, 1));
        // The statement has to be finalized first, because sqlite3_close refuses to close a
        // connection that still has one.
        sqlite3_finalize(s);
    }
    // This also runs after a failed open, since SQLite usually hands back a handle then too, and
    // closing a null one does nothing.
    sqlite3_close(db);
    return rows;
}

void WriteBytes(const std::string& path, const std::string& bytes, std::streamoff at = 0) {
    // Opening for both reading and writing leaves existing contents in place, so bytes can be
    // patched at an offset and the rest of the file stays. That mode fails when the file is
    // missing; the open below then creates it.
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) out.open(path, std::ios::binary | std::ios::out);
    out.seekp(at);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each report is committed when RecordReport returns: a second connection sees it while the
// store is still open, as it would after a crash.
TEST(TournamentStore, ASecondReportIsKeptAsARepeatAndTheFirstScoreStands) {
    harness::Headless h;
    TournamentStore store(h.dataFolder());
    ASSERT_TRUE(store.persistent());
    int64_t match = store.RecordMatch(7, "seeded");
    ASSERT_GT(match, 0);

    EXPECT_EQ(store.RecordReport(match, 1660), ReportOutcome::Recorded);
    EXPECT_EQ(ReportsOnDisk(h.dataFolder(), match), (std::vector<std::pair<int, int>>{{1660, 0}}));
    EXPECT_EQ(store.RecordReport(match, 1700), ReportOutcome::Repeat);
    EXPECT_EQ(store.RecordReport(match, -30), ReportOutcome::Repeat);

    // Repeats are kept as rows of their own, in order of arrival. Only the first has is_repeat 0,
    // and the checks that follow show that it alone counts as the score, the best and the listed
    // result.
    EXPECT_EQ(ReportsOnDisk(h.dataFolder(), match),
              (std::vector<std::pair<int, int>>{{1660, 0}, {1700, 1}, {-30, 1}}));
    EXPECT_EQ(store.ReportedScore(match), 1660);
    EXPECT_EQ(store.BestScore(), 1660);
    ASSERT_EQ(store.LastMatches(10).size(), 1u);
    EXPECT_EQ(store.LastMatches(10)[0].score, 1660);
}

TEST(TournamentStore, AReportOfAnUnknownMatchIsRefusedAndLogged) {
    harness::Headless h;
    TournamentStore store(h.dataFolder());
    // The store is empty, so neither 0 nor 99 belongs to a recorded match.
    EXPECT_EQ(store.RecordReport(0, 500), ReportOutcome::NotStored);
    EXPECT_EQ(store.RecordReport(99, 500), ReportOutcome::NotStored);
    EXPECT_TRUE(LoggedErrorContaining("cannot record the score 500 of match 99"));
    // A refused report leaves nothing behind that could count as a best score.
    EXPECT_EQ(store.BestScore(), std::nullopt);
}

// A file that is not a sound store is kept aside whole (with its companions, which SQLite would
// otherwise replay into the fresh store) and a fresh store takes its place.
TEST(TournamentStore, ACorruptFileIsKeptAsideAndAFreshStoreStarted) {
    struct Case {
        const char* name;
        std::function<void(const std::string& folder)> spoil;
        bool staleLog;
    };
    const Case cases[] = {
        {"junk bytes with a stale log",
         [](const std::string& folder) {
             std::string junk;
             for (int i = 0; i < 500; ++i) junk += "not a database ";
             WriteBytes(StorePath(folder), junk);
             WriteBytes(StorePath(folder) + "-wal", "stale log");
         },
         true},
        {"a damaged page",
         [](const std::string& folder) {
             {
                 TournamentStore store(folder);
                 for (int i = 0; i < 400; ++i) store.RecordMatch(i, "seeded");
             }
             WriteBytes(StorePath(folder), std::string(8192, '\xA5'), 4096);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Headless h;
        const std::string path = StorePath(h.dataFolder());
        c.spoil(h.dataFolder());
        std::string spoiled = *engine::fileio::ReadAll(path);

        {
            TournamentStore store(h.dataFolder());
            EXPECT_TRUE(LoggedErrorContaining("it is kept as " + path + ".corrupt"));
            EXPECT_TRUE(store.persistent());
            EXPECT_EQ(engine::fileio::ReadAll(path + ".corrupt"), spoiled);
            if (c.staleLog) {
                EXPECT_EQ(engine::fileio::ReadAll(path + ".corrupt-wal"), "stale log");
            }
            EXPECT_TRUE(store.LastMatches(10).empty());
            int64_t match = store.RecordMatch(3, "seeded");
            EXPECT_EQ(store.RecordReport(match, 420), ReportOutcome::Recorded);
        }
        EXPECT_EQ(TournamentStore(h.dataFolder()).BestScore(), 420);

        // Spoiled again: the first copy kept aside stays as it was.
        WriteBytes(path, "junk junk junk junk junk junk junk junk junk junk junk junk junk");
        TournamentStore again(h.dataFolder());
        EXPECT_TRUE(again.persistent());
        EXPECT_TRUE(std::filesystem::exists(path + ".corrupt-2"));
        EXPECT_EQ(engine::fileio::ReadAll(path + ".corrupt"), spoiled);
    }
}

// A folder that cannot hold a store is no reason to stop the game, nor to move anything.
TEST(TournamentStore, AFolderThatCannotHoldAStoreKeepsMatchesInMemoryForTheRun) {
    harness::Headless h;
    // A plain file used as a parent folder: no directory can be created below it.
    const std::string plainFile = h.dataFolder() + "/plain-file";
    WriteBytes(plainFile, "x");
    const std::string storeIsAFolder = h.dataFolder() + "/odd";
    // Here the folder is fine, but a directory already sits where the database file belongs.
    std::filesystem::create_directories(StorePath(storeIsAFolder));

    for (const std::string& folder : {plainFile + "/cardivo", storeIsAFolder}) {
        SCOPED_TRACE(folder);
        // Without this, the second round could pass on the message logged by the first.
        h.ClearLog();
        TournamentStore store(folder);
        EXPECT_FALSE(store.persistent());
        EXPECT_TRUE(LoggedErrorContaining("kept in memory for this run only"));
        int64_t match = store.RecordMatch(1, "seeded");
        // The in-memory store answers like the one on disk, so callers need no separate path for
        // it.
        EXPECT_EQ(store.RecordReport(match, 300), ReportOutcome::Recorded);
        EXPECT_EQ(store.ReportedScore(match), 300);
    }
    // The directory was neither replaced nor renamed; only a damaged file is moved aside.
    EXPECT_TRUE(std::filesystem::is_directory(StorePath(storeIsAFolder)));
    EXPECT_FALSE(std::filesystem::exists(StorePath(storeIsAFolder) + ".corrupt"));
}

}  // namespace
