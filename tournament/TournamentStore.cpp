#include "tournament/TournamentStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "platform/DataFolder.h"

namespace platform {

namespace {

// The first report of a match is the one that counts: the partial index allows one per match,
// and every later report is kept with is_repeat set. Seeds are 64-bit unsigned, stored as the
// signed integer with the same bits.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS matches (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    seed INTEGER NOT NULL,
    kind TEXT NOT NULL,
    started_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS reports (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    match_id INTEGER NOT NULL REFERENCES matches (id),
    score INTEGER NOT NULL,
    is_repeat INTEGER NOT NULL,
    reported_at TEXT NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS reports_first ON reports (match_id) WHERE NOT is_repeat;
CREATE TABLE IF NOT EXISTS entries (
    tournament TEXT NOT NULL,
    entry INTEGER NOT NULL,
    player INTEGER NOT NULL,
    secret TEXT NOT NULL,
    entered_at TEXT NOT NULL,
    PRIMARY KEY (tournament, entry)
);
)sql";

constexpr const char* kInMemory = ":memory:";

// A score a report can have written: an integer of 32 bits.
constexpr const char* kSoundScore =
    "typeof(score) = 'integer' AND score BETWEEN -2147483648 AND 2147483647";

bool IsScore(int64_t value) {
    return value >= std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

// Files SQLite keeps next to the store; a stale one would be replayed into a fresh store.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

class StoreFailure : public std::runtime_error {
  public:
    StoreFailure(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_ & 0xff; }
    // The file holds something other than a sound store of ours (as opposed to a folder or
    // disk that cannot be used right now, which leaves the file alone).
    bool badFile() const {
        int primary = code_ & 0xff;
        return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
    }

  private:
    int code_;
};

void Check(sqlite3* db, int rc, std::string_view what) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    throw StoreFailure(rc,
                       std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// One use of a prepared statement: binds, steps, reads, and resets it when done.
class Query {
  public:
    explicit Query(const Statement& statement) : s_(statement.get()) {}
    ~Query() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void Bind(int index, int64_t value) {
        Check(sqlite3_db_handle(s_), sqlite3_bind_int64(s_, index, value), "bind");
    }
    void Bind(int index, std::string_view value) {
        Check(sqlite3_db_handle(s_),
              sqlite3_bind_text(s_, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT),
              "bind");
    }
    // True while there is a row to read.
    bool Step() {
        int rc = sqlite3_step(s_);
        Check(sqlite3_db_handle(s_), rc, "step");
        return rc == SQLITE_ROW;
    }
    bool IsNull(int column) const { return sqlite3_column_type(s_, column) == SQLITE_NULL; }
    bool IsInteger(int column) const {
        return sqlite3_column_type(s_, column) == SQLITE_INTEGER;
    }
    bool IsText(int column) const { return sqlite3_column_type(s_, column) == SQLITE_TEXT; }
    int64_t Int(int column) const { return sqlite3_column_int64(s_, column); }
    std::string Text(int column) const {
        const unsigned char* text = sqlite3_column_text(s_, column);
        return text ? reinterpret_cast<const char*>(text) : "";
    }

  private:
    sqlite3_stmt* s_;
};

std::string ErrorText(const std::error_code& ec) {
    return ec ? ec.message() : "unknown error";
}

// Whether `path` is missing, empty or starts as an SQLite file does. A foreign file is set aside
// before SQLite opens it: closing the connection would delete a companion log we mean to keep.
bool MayBeAStore(const std::string& path) {
    constexpr std::string_view kHeader{"SQLite format 3\0", 16};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) == 0)
        return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;  // SQLite says why it cannot be read
    std::string header(kHeader.size(), '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    return in.gcount() == static_cast<std::streamsize>(kHeader.size()) && header == kHeader;
}

// The first free "<path>.corrupt", "<path>.corrupt-2", ...; empty when none is free.
std::string AsideName(const std::string& path) {
    constexpr int kMaxAside = 1000;
    for (int n = 1; n <= kMaxAside; ++n) {
        std::string candidate = path + ".corrupt" + (n == 1 ? "" : "-" + std::to_string(n));
        std::error_code ec;
        bool taken = std::filesystem::exists(candidate, ec) || ec;
        for (const char* suffix : kCompanionSuffixes)
            taken = taken || std::filesystem::exists(candidate + suffix, ec) || ec;
        if (!taken) return candidate;
    }
    return "";
}

// Moves the store and its companion files aside together, so a fresh store meets none of them.
bool SetAside(const std::string& path, const std::string& aside) {
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        engine::Log::Error("Tournament store: cannot move " + path + " aside: " + ErrorText(ec));
        return false;
    }
    for (const char* suffix : kCompanionSuffixes) {
        if (!std::filesystem::exists(path + suffix, ec)) continue;
        std::filesystem::rename(path + suffix, aside + suffix, ec);
        if (ec) {
            engine::Log::Error("Tournament store: cannot move " + path + suffix +
                               " aside: " + ErrorText(ec));
            return false;
        }
    }
    return true;
}

}  // namespace

struct TournamentStore::Connection {
    Database db;  // declared first, so the statements are finalized before it closes
    Statement insertMatch;
    Statement insertReport;
    Statement reportedScore;
    Statement bestScore;
    Statement lastMatches;
    Statement match;
    Statement keepEntry;
    Statement keptEntry;
    bool privateFile = true;  // only the player's user can read the file
    bool scratch = false;  // in a folder that goes when the run ends: nothing is synced

    // Commits made while one lives are on disk before they return (outside scratch folders).
    class Durable {
      public:
        explicit Durable(Connection& c) : c_(c.scratch ? nullptr : &c) {
            if (c_) c_->Execute("PRAGMA synchronous = FULL");
        }
        ~Durable() {
            if (c_)
                sqlite3_exec(c_->db.get(), "PRAGMA synchronous = NORMAL", nullptr, nullptr,
                             nullptr);
        }
        Durable(const Durable&) = delete;
        Durable& operator=(const Durable&) = delete;

      private:
        Connection* c_;
    };

    // The store in `folder`, set aside and started afresh when its file is not sound; nullptr
    // (logged) when the folder cannot hold one.
    static std::unique_ptr<Connection> OpenInFolder(const std::string& folder) {
        // Absolute, so no folder name can be read as an SQLite URI.
        std::error_code ec;
        std::string path =
            std::filesystem::absolute(std::filesystem::path(folder) / kFileName, ec).string();
        if (ec) {
            engine::Log::Error("Tournament store: cannot place a store in " + folder + ": " +
                               ErrorText(ec));
            return nullptr;
        }
        std::string why;
        if (!engine::fileio::IsRegularOrMissing(path, &why)) {
            // Not ours to move or replace, and SQLite could block on it.
            engine::Log::Error("Tournament store: " + why + "; it is left alone");
            return nullptr;
        }
        std::string aside;
        try {
            if (!MayBeAStore(path)) throw StoreFailure(SQLITE_NOTADB, "not an SQLite file");
            if (std::filesystem::file_size(path, ec) > static_cast<uintmax_t>(kMaxFileBytes) &&
                !ec)
                throw StoreFailure(SQLITE_NOTADB, "larger than " + std::to_string(kMaxFileBytes) +
                                                      " bytes");
            return Open(path);
        } catch (const StoreFailure& failure) {
            if (!failure.badFile()) {
                engine::Log::Error("Tournament store: cannot open " + path + " (" + failure.what() +
                                   ")");
                return nullptr;
            }
            aside = AsideName(path);
            engine::Log::Error(
                "Tournament store: " + path + " is not a sound store (" + failure.what() + "); " +
                (aside.empty() ? "there is no free name to keep it aside"
                               : "it is kept as " + aside + " and a fresh store is started"));
        }
        if (aside.empty() || !SetAside(path, aside)) return nullptr;
        try {
            return Open(path);
        } catch (const StoreFailure& failure) {
            engine::Log::Error("Tournament store: cannot start a fresh store at " + path + " (" +
                               failure.what() + ")");
            return nullptr;
        }
    }

    static std::unique_ptr<Connection> Open(const std::string& path) {
        auto c = std::make_unique<Connection>();
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
        c->db.reset(raw);
        Check(raw, rc, "open");
        // Entries' secrets live here: only the player's user reads it, as the token's file.
        // A file that cannot be made so still keeps matches and scores, but no secret.
        if (path != kInMemory) {
            std::string why;
            c->privateFile = KeepFilePrivate(path, &why);
            std::error_code ec;
            for (const char* suffix : kCompanionSuffixes)
                if (c->privateFile && std::filesystem::exists(path + suffix, ec))
                    c->privateFile = KeepFilePrivate(path + suffix, &why);
            if (!c->privateFile)
                engine::Log::Warning("Tournament store: " + why +
                                     "; no entry's secret is kept in it");
        }
        if (sqlite3_db_readonly(raw, "main") == 1)
            throw StoreFailure(SQLITE_READONLY, "open: the file is read-only");
        sqlite3_busy_timeout(raw, 2000);
        c->CheckIntegrity();
        // Whatever a damaged or foreign row holds, a read takes in at most this much.
        sqlite3_limit(raw, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
        c->Execute(("PRAGMA max_page_count = " + std::to_string(kMaxFileBytes / 4096)).c_str());
        // In the log, a commit that is not synced can be lost to a power cut but never harms
        // the file. Only a report's commit is synced (RecordReport), and that syncs every
        // commit before it too: a started match costs no sync of its own. In a scratch folder
        // nothing is synced at all.
        c->scratch = engine::fileio::InScratchFolder(path);
        c->Execute(c->scratch ? "PRAGMA synchronous = OFF" : "PRAGMA synchronous = NORMAL");
        // A scratch store's journal need not outlive the process either: it stays in memory,
        // and no companion files are made.
        c->Execute(c->scratch ? "PRAGMA journal_mode = MEMORY" : "PRAGMA journal_mode = WAL");
        // What is committed stays in the log at close (synced where it matters) and goes into
        // the file at a later checkpoint: closing costs no sync.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        c->Execute("PRAGMA foreign_keys = ON");
        // One commit for the whole schema.
        c->Execute((std::string("BEGIN;") + kSchema + "COMMIT;").c_str());
        c->insertMatch = c->Prepare(
            "INSERT INTO matches (seed, kind, started_at) "
            "VALUES (?1, ?2, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))");
        c->insertReport = c->Prepare(
            "INSERT INTO reports (match_id, score, is_repeat, reported_at) "
            "VALUES (?1, ?2, EXISTS (SELECT 1 FROM reports WHERE match_id = ?1 AND NOT is_repeat), "
            "strftime('%Y-%m-%dT%H:%M:%fZ', 'now')) "
            "RETURNING is_repeat");
        c->reportedScore =
            c->Prepare("SELECT score FROM reports WHERE match_id = ?1 AND NOT is_repeat");
        // SQLite would compare a text or a real with the integers, and a text sorts above them.
        c->bestScore = c->Prepare(
            "SELECT MAX(CASE WHEN " + std::string(kSoundScore) + " THEN score END), "
            "SUM(NOT (" + kSoundScore + ")) FROM reports WHERE NOT is_repeat");
        c->lastMatches = c->Prepare("SELECT id FROM matches ORDER BY id DESC LIMIT ?1");
        c->keepEntry = c->Prepare(
            "INSERT OR REPLACE INTO entries (tournament, entry, player, secret, entered_at) "
            "VALUES (?1, ?2, ?3, ?4, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))");
        c->keptEntry = c->Prepare(
            "SELECT entry, player, secret FROM entries WHERE tournament = ?1 "
            "ORDER BY rowid DESC LIMIT 1");
        c->match = c->Prepare(
            "SELECT m.seed, m.kind, m.started_at, r.score FROM matches m "
            "LEFT JOIN reports r ON r.match_id = m.id AND NOT r.is_repeat WHERE m.id = ?1");
        return c;
    }

    void Execute(const char* sql) {
        Check(db.get(), sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr), "execute");
    }

    Statement Prepare(const std::string& sql) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &raw, nullptr);
        Statement statement(raw);
        Check(db.get(), rc, "prepare");
        return statement;
    }

    // A damaged page may not show until it is read; look before writing anything, while the
    // file can still be kept aside as it was.
    void CheckIntegrity() {
        Statement check = Prepare("PRAGMA quick_check");
        Query q(check);
        std::string verdict = q.Step() ? q.Text(0) : "no answer";
        if (verdict == "ok") return;
        // One log line, and the first few faults say enough.
        constexpr size_t kMaxVerdict = 160;
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');
        if (verdict.size() > kMaxVerdict) verdict = verdict.substr(0, kMaxVerdict) + "...";
        throw StoreFailure(SQLITE_CORRUPT, "integrity check: " + verdict);
    }
};

TournamentStore::TournamentStore(const std::string& dataFolder) {
    if (!dataFolder.empty()) {
        connection_ = Connection::OpenInFolder(dataFolder);
        persistent_ = connection_ != nullptr;
        if (persistent_) return;
        engine::Log::Error(
            "Tournament store: matches and scores are kept in memory for this run only");
    }
    try {
        connection_ = Connection::Open(kInMemory);
    } catch (const StoreFailure& failure) {
        engine::Log::Error(std::string("Tournament store: no store at all (") + failure.what() +
                           ")");
    }
}

TournamentStore::~TournamentStore() = default;

int64_t TournamentStore::RecordMatch(uint64_t seed, std::string_view kind) {
    try {
        if (!connection_) throw StoreFailure(SQLITE_CANTOPEN, "no store");
        Query q(connection_->insertMatch);
        q.Bind(1, static_cast<int64_t>(seed));
        q.Bind(2, kind);
        q.Step();
        return sqlite3_last_insert_rowid(connection_->db.get());
    } catch (const StoreFailure& failure) {
        engine::Log::Error("Tournament store: cannot record a match with seed " +
                           std::to_string(seed) + " (" + failure.what() + ")");
        return 0;
    }
}

bool TournamentStore::KeepEntry(const ServicesEntry& entry) {
    try {
        if (!connection_) throw StoreFailure(SQLITE_CANTOPEN, "no store");
        if (!connection_->privateFile) throw StoreFailure(SQLITE_PERM, "others can read the store");
        Query q(connection_->keepEntry);
        q.Bind(1, entry.tournament);
        q.Bind(2, entry.entry);
        q.Bind(3, entry.player);
        q.Bind(4, entry.secret);
        q.Step();
        return true;
    } catch (const StoreFailure& failure) {
        engine::Log::Error("Tournament store: cannot keep entry " + std::to_string(entry.entry) +
                           " of " + entry.tournament + " (" + failure.what() + ")");
        return false;
    }
}

std::optional<ServicesEntry> TournamentStore::KeptEntry(std::string_view tournament) const {
    try {
        if (!connection_) return std::nullopt;
        Query q(connection_->keptEntry);
        q.Bind(1, tournament);
        if (!q.Step()) return std::nullopt;
        if (!q.IsInteger(0) || !q.IsInteger(1) || !q.IsText(2)) {
            engine::Log::Warning("Tournament store: the kept entry of " + std::string(tournament) +
                                 " is corrupt; it is left out");
            return std::nullopt;
        }
        return ServicesEntry{std::string(tournament), q.Int(0), q.Int(1), q.Text(2)};
    } catch (const StoreFailure& failure) {
        engine::Log::Error("Tournament store: cannot read the entry of " +
                           std::string(tournament) + " (" + failure.what() + ")");
        return std::nullopt;
    }
}

ReportOutcome TournamentStore::RecordReport(int64_t matchId, int32_t score) {
    try {
        if (!connection_) throw StoreFailure(SQLITE_CANTOPEN, "no store");
        // The player's result: on disk when this returns, with the match it belongs to.
        Connection::Durable durable(*connection_);
        Query q(connection_->insertReport);
        q.Bind(1, matchId);
        q.Bind(2, static_cast<int64_t>(score));
        bool repeat = q.Step() && q.Int(0) != 0;
        // The insert commits only when the statement has run to its end.
        while (q.Step()) {
        }
        return repeat ? ReportOutcome::Repeat : ReportOutcome::Recorded;
    } catch (const StoreFailure& failure) {
        engine::Log::Error("Tournament store: cannot record the score " + std::to_string(score) +
                           " of match " + std::to_string(matchId) + " (" + failure.what() + ")");
        return ReportOutcome::NotStored;
    }
}

std::optional<int32_t> TournamentStore::ReportedScore(int64_t matchId) const {
    try {
        if (!connection_) return std::nullopt;
        Query q(connection_->reportedScore);
        q.Bind(1, matchId);
        if (!q.Step()) return std::nullopt;
        if (!q.IsInteger(0) || !IsScore(q.Int(0))) {
            engine::Log::Warning("Tournament store: the score of match " + std::to_string(matchId) +
                                 " is corrupt (" + q.Text(0).substr(0, 24) + "); left out");
            return std::nullopt;
        }
        return static_cast<int32_t>(q.Int(0));
    } catch (const StoreFailure& failure) {
        engine::Log::Error(std::string("Tournament store: cannot read a score (") + failure.what() +
                           ")");
        return std::nullopt;
    }
}

std::optional<int32_t> TournamentStore::BestScore() const {
    try {
        if (!connection_) return std::nullopt;
        Query q(connection_->bestScore);
        if (!q.Step()) return std::nullopt;
        if (!q.IsNull(1) && q.Int(1) > 0)
            engine::Log::Warning("Tournament store: " + std::to_string(q.Int(1)) +
                                 " corrupt score(s) left out of the best score");
        if (q.IsNull(0)) return std::nullopt;
        return static_cast<int32_t>(q.Int(0));
    } catch (const StoreFailure& failure) {
        engine::Log::Error(std::string("Tournament store: cannot read the best score (") +
                           failure.what() + ")");
        return std::nullopt;
    }
}

std::vector<MatchRecord> TournamentStore::LastMatches(int count) const {
    std::vector<MatchRecord> matches;
    if (!connection_ || count <= 0) return matches;
    try {
        std::vector<int64_t> ids;
        {
            Query q(connection_->lastMatches);
            q.Bind(1, static_cast<int64_t>(count));
            while (q.Step()) ids.push_back(q.Int(0));
        }
        // One match at a time, so that one corrupt row costs only itself.
        for (int64_t id : ids)
            if (std::optional<MatchRecord> m = ReadMatch(id)) matches.push_back(std::move(*m));
    } catch (const StoreFailure& failure) {
        engine::Log::Error(std::string("Tournament store: cannot read the last matches (") +
                           failure.what() + ")");
        matches.clear();
    }
    return matches;
}

std::optional<MatchRecord> TournamentStore::ReadMatch(int64_t id) const {
    auto corrupt = [&](const std::string& why) -> std::optional<MatchRecord> {
        engine::Log::Warning("Tournament store: match " + std::to_string(id) + " is corrupt (" +
                             why + "); left out");
        return std::nullopt;
    };
    Query q(connection_->match);
    q.Bind(1, id);
    try {
        if (!q.Step()) return std::nullopt;
    } catch (const StoreFailure& failure) {
        if (failure.code() != SQLITE_TOOBIG) throw;
        return corrupt("a value longer than " + std::to_string(kMaxValueBytes) + " bytes");
    }
    MatchRecord m;
    m.id = id;
    if (!q.IsInteger(0)) return corrupt("its seed is no integer");
    m.seed = static_cast<uint64_t>(q.Int(0));
    // Types first: reading a column as text converts it in place.
    const bool texts[] = {q.IsText(1), q.IsText(2)};
    m.kind = q.Text(1);
    m.startedAt = q.Text(2);
    if (!texts[0] || m.kind.size() > kMaxKindBytes) return corrupt("its kind is no short text");
    if (!texts[1] || m.startedAt.size() > kMaxTimeBytes)
        return corrupt("its time is no short text");
    if (!q.IsNull(3)) {
        if (!q.IsInteger(3) || !IsScore(q.Int(3)))
            return corrupt("its score " + q.Text(3).substr(0, 24) + " is no 32-bit integer");
        m.score = static_cast<int32_t>(q.Int(3));
    }
    return m;
}

}  // namespace platform
