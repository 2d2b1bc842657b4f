#include "services/Backup.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace services {
namespace {

constexpr const char* kStore = "services.sqlite";
constexpr const char* kSecret = "tournament.secret";

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, Closer>;

Db Open(const std::filesystem::path& file, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    Db owned(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open " + file.string() + ": " +
                                 (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_busy_timeout(db, 10000);
    return owned;
}

}  // namespace

void BackupSqlite(const std::filesystem::path& dataDir, const std::filesystem::path& into) {
    const auto source = dataDir / kStore;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source, ec))
        throw std::runtime_error("no store to back up at " + source.string());
    if (std::filesystem::exists(into, ec) &&
        std::filesystem::equivalent(into, dataDir, ec))
        throw std::runtime_error("the backup folder is the data folder");
    std::filesystem::create_directories(into, ec);
    if (ec) throw std::runtime_error("cannot make " + into.string() + ": " + ec.message());
    ::chmod(into.c_str(), 0700);

    const auto partial = into / (std::string(kStore) + ".partial");
    std::filesystem::remove(partial, ec);
    {
        Db from = Open(source, SQLITE_OPEN_READONLY);
        Db to = Open(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_backup* copy = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!copy) throw std::runtime_error(std::string("cannot back up: ") + sqlite3_errmsg(to.get()));
        // All pages in one step: one read transaction, so one consistent moment.
        int rc = SQLITE_BUSY;
        while (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            rc = sqlite3_backup_step(copy, -1);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
        }
        sqlite3_backup_finish(copy);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("the backup failed: ") + sqlite3_errstr(rc));
        // The copy is a file of its own, not a WAL store's half.
        sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    ::chmod(partial.c_str(), 0600);
    std::filesystem::rename(partial, into / kStore, ec);
    if (ec) throw std::runtime_error("cannot keep the backup: " + ec.message());
    if (std::filesystem::is_regular_file(dataDir / kSecret, ec)) {
        std::filesystem::copy_file(dataDir / kSecret, into / kSecret,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) throw std::runtime_error("cannot copy the tournament secret: " + ec.message());
        ::chmod((into / kSecret).c_str(), 0600);
    }
}

}  // namespace services
