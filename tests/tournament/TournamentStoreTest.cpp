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
#include "tournament/TournamentStore.h"
#include "tests/harness/Harness.h"
#include "tests/harness/UnusualFiles.h"

using platform::ReportOutcome;
using platform::TournamentStore;

namespace {

std::string StorePath(const std::string& folder) {
    return folder + "/tournament.sqlite";
}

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
    if (sqlite3_open_v2(StorePath(folder).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT score, is_repeat FROM reports WHERE match_id = ? ORDER BY id",
                           -1, &s, nullptr);
        sqlite3_bind_int64(s, 1, matchId);
        while (sqlite3_step(s) == SQLITE_ROW)
            rows.emplace_back(sqlite3_column_int(s, 0), sqlite3_column_int(s, 1));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return rows;
}

void WriteBytes(const std::string& path, const std::string& bytes, std::streamoff at = 0) {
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

    EXPECT_EQ(ReportsOnDisk(h.dataFolder(), match),
              (std::vector<std::pair<int, int>>{{1660, 0}, {1700, 1}, {-30, 1}}));
    EXPECT_EQ(store.ReportedScore(match), 1660);
    EXPECT_EQ(store.BestScore(), 1660);
    ASSERT_EQ(store.LastMatches(10).size(), 1u);
    EXPECT_EQ(store.LastMatches(10)[0].score, 1660);
}

// A services entry's ticket outlives the run, in a file only the player's user can read (an
// older store made readable by others becomes private when opened).
TEST(TournamentStore, AnEntrysTicketIsKeptPrivatelyAcrossRuns) {
    harness::Headless h;
    {
        TournamentStore store(h.dataFolder());
        ASSERT_TRUE(store.persistent());
        EXPECT_TRUE(store.KeepEntry({"cup", 41, 7, "first secret"}));
        EXPECT_TRUE(store.KeepEntry({"cup", 42, 7, "second secret"}));
    }
    std::filesystem::permissions(StorePath(h.dataFolder()), std::filesystem::perms(0644));
    TournamentStore store(h.dataFolder());
    const std::optional<platform::ServicesEntry> kept = store.KeptEntry("cup");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->entry, 42);
    EXPECT_EQ(kept->player, 7);
    EXPECT_EQ(kept->secret, "second secret");
    EXPECT_FALSE(store.KeptEntry("other"));
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string file = StorePath(h.dataFolder()) + suffix;
        if (!std::filesystem::exists(file)) continue;
        EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms(0600))
            << file;
    }
}

TEST(TournamentStore, AReportOfAnUnknownMatchIsRefusedAndLogged) {
    harness::Headless h;
    TournamentStore store(h.dataFolder());
    EXPECT_EQ(store.RecordReport(0, 500), ReportOutcome::NotStored);
    EXPECT_EQ(store.RecordReport(99, 500), ReportOutcome::NotStored);
    EXPECT_TRUE(LoggedErrorContaining("cannot record the score 500 of match 99"));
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
             // The store leaves its commits in the log at close; a checkpoint (any later
             // run's) puts them into the file, where the damage lands.
             sqlite3* db = nullptr;
             sqlite3_open(StorePath(folder).c_str(), &db);
             sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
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
    const std::string plainFile = h.dataFolder() + "/plain-file";
    WriteBytes(plainFile, "x");
    const std::string storeIsAFolder = h.dataFolder() + "/odd";
    std::filesystem::create_directories(StorePath(storeIsAFolder));

    for (const std::string& folder : {plainFile + "/cardivo", storeIsAFolder}) {
        SCOPED_TRACE(folder);
        h.ClearLog();
        TournamentStore store(folder);
        EXPECT_FALSE(store.persistent());
        EXPECT_TRUE(LoggedErrorContaining("kept in memory for this run only"));
        int64_t match = store.RecordMatch(1, "seeded");
        EXPECT_EQ(store.RecordReport(match, 300), ReportOutcome::Recorded);
        EXPECT_EQ(store.ReportedScore(match), 300);
    }
    EXPECT_TRUE(std::filesystem::is_directory(StorePath(storeIsAFolder)));
    EXPECT_FALSE(std::filesystem::exists(StorePath(storeIsAFolder) + ".corrupt"));
}

// Rows changed behind the game's back, as another program (or a damaged disk) could.
void Tamper(const std::string& folder, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(StorePath(folder).c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close(db);
}

bool LoggedWarningContaining(std::string_view part) {
    for (const engine::LogLine& line : engine::Log::Captured())
        if (line.level == engine::LogLevel::Warning && line.text.find(part) != std::string::npos)
            return true;
    return false;
}

TEST(TournamentStore, AStoredScoreNoReportCouldHaveWrittenIsLeftOutNeverShownWrapped) {
    harness::Headless h;
    std::vector<int64_t> ids;
    {
        TournamentStore store(h.dataFolder());
        for (int i = 0; i < 6; ++i) ids.push_back(store.RecordMatch(i, "seeded"));
        store.RecordReport(ids[0], 1200);
        store.RecordReport(ids[5], -2147483647 - 1);  // the lowest a report can hold
    }
    struct Case {
        const char* stored;
        const char* shown;  // in the warning
    };
    const Case cases[] = {
        {"9999999999", "9999999999"},    // was shown as "Best 1410065407"
        {"-9999999999", "-9999999999"},  // a wrapped value would be positive
        {"'lots'", "lots"},              // a text sorts above every integer
        {"1500.5", "1500.5"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        Tamper(h.dataFolder(), "INSERT INTO reports (match_id, score, is_repeat, reported_at) "
                               "VALUES (" + std::to_string(ids[i + 1]) + ", " + cases[i].stored +
                                   ", 0, 'x')");
    TournamentStore store(h.dataFolder());
    h.ClearLog();
    EXPECT_EQ(store.BestScore(), 1200);
    EXPECT_TRUE(LoggedWarningContaining("4 corrupt score(s) left out of the best score"));
    std::vector<platform::MatchRecord> last = store.LastMatches(10);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].stored);
        EXPECT_TRUE(LoggedWarningContaining("match " + std::to_string(ids[i + 1]) +
                                            " is corrupt (its score " + cases[i].shown +
                                            " is no 32-bit integer); left out"));
        EXPECT_EQ(store.ReportedScore(ids[i + 1]), std::nullopt);
        EXPECT_TRUE(LoggedWarningContaining("the score of match " + std::to_string(ids[i + 1]) +
                                            " is corrupt (" + cases[i].shown + "); left out"));
    }
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].id, ids[5]);
    EXPECT_EQ(last[0].score, -2147483647 - 1);
    EXPECT_EQ(last[1].id, ids[0]);
    EXPECT_EQ(last[1].score, 1200);
}

TEST(TournamentStore, WhatAReadTakesInIsBoundedAndAnOverLongRowCostsOnlyItself) {
    harness::Headless h;
    std::vector<int64_t> ids;
    {
        TournamentStore store(h.dataFolder());
        for (int i = 0; i < 4; ++i) ids.push_back(store.RecordMatch(i, "seeded"));
    }
    Tamper(h.dataFolder(), "UPDATE matches SET started_at = printf('%.*c', 20000000, 'x') "
                           "WHERE id = " + std::to_string(ids[1]) + ";"
                           "UPDATE matches SET kind = printf('%.*c', 33, 'k') "
                           "WHERE id = " + std::to_string(ids[2]) + ";"
                           "UPDATE matches SET started_at = X'0102' WHERE id = " +
                               std::to_string(ids[3]));
    TournamentStore store(h.dataFolder());
    h.ClearLog();
    std::vector<platform::MatchRecord> last = store.LastMatches(10);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].id, ids[0]);
    EXPECT_TRUE(LoggedWarningContaining("match " + std::to_string(ids[1]) +
                                        " is corrupt (a value longer than 65536 bytes)"));
    EXPECT_TRUE(LoggedWarningContaining("match " + std::to_string(ids[2]) +
                                        " is corrupt (its kind is no short text)"));
    EXPECT_TRUE(LoggedWarningContaining("match " + std::to_string(ids[3]) +
                                        " is corrupt (its time is no short text)"));
    // The store still records.
    int64_t next = store.RecordMatch(9, "seeded");
    EXPECT_EQ(store.RecordReport(next, 50), ReportOutcome::Recorded);
    EXPECT_EQ(store.LastMatches(1)[0].score, 50);
}

TEST(TournamentStore, SomethingOtherThanAPlainFileInTheStoresPlaceIsLeftAlone) {
    for (const harness::UnusualFileCase& c : harness::UnusualFileCases()) {
        if (c.kind == harness::UnusualFile::OverSize) continue;  // a plain file: below
        SCOPED_TRACE(c.label);
        harness::Headless h;
        const std::string path = StorePath(h.dataFolder());
        harness::MakeUnusualFile(c.kind, path, 0);
        h.ClearLog();
        TournamentStore store(h.dataFolder());
        EXPECT_FALSE(store.persistent());
        EXPECT_TRUE(LoggedErrorContaining("Tournament store: " + std::filesystem::absolute(path)
                                              .string() + " " + c.reason + "; it is left alone"));
        EXPECT_EQ(store.RecordReport(store.RecordMatch(1, "seeded"), 10), ReportOutcome::Recorded);
        EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
        EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
    }
    // A file larger than any store we write is kept aside (sparse here, so the test stays fast).
    harness::Headless h;
    const std::string path = StorePath(h.dataFolder());
    WriteBytes(path, std::string("SQLite format 3\0", 16));
    std::filesystem::resize_file(path, TournamentStore::kMaxFileBytes + 1);
    TournamentStore store(h.dataFolder());
    EXPECT_TRUE(store.persistent());
    EXPECT_TRUE(LoggedErrorContaining("larger than 268435456 bytes"));
    EXPECT_EQ(std::filesystem::file_size(path + ".corrupt"), TournamentStore::kMaxFileBytes + 1);
}

}  // namespace
