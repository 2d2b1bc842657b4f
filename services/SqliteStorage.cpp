#include "services/SqliteStorage.h"

#include <openssl/sha.h>
#include <sqlite3.h>

#include <cmath>
#include <set>
#include <stdexcept>

#include "services/TreePath.h"

namespace services {
namespace {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // If preparing fails, SQLite leaves stmt_ null, so nothing needs finalizing although the
        // destructor does not run after a throwing constructor.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const std::string& text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    Statement& Bind(int index, double value) {
        sqlite3_bind_double(stmt_, index, value);
        return *this;
    }
    Statement& BindBlob(int index, const std::string& bytes) {
        sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    // Steps once: true while a row is there.
    bool Step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        const std::string message = sqlite3_errmsg(db_);
        Reset();
        throw std::runtime_error("sqlite: " + message);
    }
    std::string Text(int column) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }
    std::string Blob(int column) const {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }
    int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    double Real(int column) const { return sqlite3_column_double(stmt_, column); }
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // Runs a statement that returns no rows.
    void Run() {
        Step();
        Reset();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// What a result's record is known by: the SHA-256 of its bytes.
std::string RecordDigest(const std::string& record) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(record.data()), record.size(), digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

// The exclusive upper bound of a subtree's range. The lower bound is the path itself, so the leaf
// at the path falls inside too.
std::string SubtreeEnd(const std::string& path) {
    return path + kAfterSeparator;
}

class SqliteSession : public StorageSession {
public:
    explicit SqliteSession(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open " + file.string() + ": " + message);
        }
        sqlite3_busy_timeout(db_, 10000);
        Exec("PRAGMA journal_mode=WAL");
        // FULL syncs the log on every commit: an acknowledged write survives a power cut.
        Exec("PRAGMA synchronous=FULL");
        Exec(
            "CREATE TABLE IF NOT EXISTS tree(path TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT "
            "ROWID;"
            "CREATE TABLE IF NOT EXISTS players(id INTEGER PRIMARY KEY, token_hash TEXT NOT NULL "
            "UNIQUE);"
            "CREATE TABLE IF NOT EXISTS counters(name TEXT PRIMARY KEY, value INTEGER NOT NULL);"
            "INSERT OR IGNORE INTO counters VALUES('players', 0);"
            // Seeds are 64-bit unsigned, kept as the signed integer with the same bits.
            "CREATE TABLE IF NOT EXISTS tournaments(id TEXT PRIMARY KEY, starts_at INTEGER NOT "
            "NULL, ends_at INTEGER NOT NULL, seed INTEGER NOT NULL, engine_seed INTEGER NOT NULL, "
            "max_seconds INTEGER NOT NULL);"
            "CREATE TABLE IF NOT EXISTS entries(id INTEGER PRIMARY KEY AUTOINCREMENT, tournament "
            "TEXT NOT NULL REFERENCES tournaments(id), player INTEGER NOT NULL, name TEXT NOT "
            "NULL, entered_at INTEGER NOT NULL, score INTEGER, reported_at INTEGER, record BLOB, "
            "UNIQUE(tournament, player));"
            "CREATE INDEX IF NOT EXISTS entries_standing ON entries(tournament, score DESC, "
            "reported_at) WHERE score IS NOT NULL;"
            "CREATE INDEX IF NOT EXISTS tournaments_ending ON tournaments(ends_at);"
            "CREATE INDEX IF NOT EXISTS entries_player ON entries(player, score) WHERE score IS "
            "NOT NULL;");
        Migrate();
        subtree_.emplace(
            db_, "SELECT path, value FROM tree WHERE path >= ?1 AND path < ?2 ORDER BY path");
        childKeys_.emplace(db_, "SELECT key FROM tree_keys WHERE parent = ?1 ORDER BY key");
        addKey_.emplace(db_, "INSERT OR IGNORE INTO tree_keys(parent, key) VALUES(?1, ?2)");
        removeKey_.emplace(db_, "DELETE FROM tree_keys WHERE parent = ?1 AND key = ?2");
        removeKeysBelow_.emplace(db_, "DELETE FROM tree_keys WHERE parent >= ?1 AND parent < ?2");
        removeAllKeys_.emplace(db_, "DELETE FROM tree_keys");
        all_.emplace(db_, "SELECT path, value FROM tree ORDER BY path");
        first_.emplace(
            db_, "SELECT path FROM tree WHERE path >= ?1 AND path < ?2 ORDER BY path LIMIT 1");
        firstOpen_.emplace(db_, "SELECT path FROM tree WHERE path >= ?1 ORDER BY path LIMIT 1");
        byToken_.emplace(db_, "SELECT id FROM players WHERE token_hash = ?1");
        removeRange_.emplace(db_, "DELETE FROM tree WHERE path >= ?1 AND path < ?2");
        removeAll_.emplace(db_, "DELETE FROM tree");
        removeLeaf_.emplace(db_, "DELETE FROM tree WHERE path = ?1");
        insert_.emplace(db_, "INSERT OR REPLACE INTO tree(path, value) VALUES(?1, ?2)");
        takeId_.emplace(
            db_,
            "UPDATE counters SET value = value + 1 WHERE name = 'players' RETURNING value - 1");
        addPlayer_.emplace(db_, "INSERT INTO players(id, token_hash) VALUES(?1, ?2)");
        insertTournament_.emplace(db_,
                                  "INSERT OR IGNORE INTO tournaments(id, starts_at, ends_at, seed, "
                                  "engine_seed, max_seconds) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        findTournament_.emplace(db_,
                                "SELECT id, starts_at, ends_at, seed, engine_seed, max_seconds "
                                "FROM tournaments WHERE id = ?1");
        running_.emplace(db_,
                         "SELECT id, starts_at, ends_at, seed, engine_seed, max_seconds FROM "
                         "tournaments WHERE starts_at <= ?1 AND ?1 < ends_at "
                         "ORDER BY starts_at DESC, id LIMIT 100");
        recent_.emplace(db_,
                        "SELECT id, starts_at, ends_at, seed, engine_seed, max_seconds FROM "
                        "tournaments WHERE starts_at <= ?1 ORDER BY ends_at DESC, id LIMIT ?2");
        best_.emplace(db_, "SELECT MAX(score) FROM entries WHERE player = ?1 AND score IS NOT NULL");
        renameEntry_.emplace(db_, "UPDATE entries SET name = ?2 WHERE id = ?1 AND score IS NULL");
        insertEntry_.emplace(db_,
                             "INSERT OR IGNORE INTO entries(tournament, player, name, entered_at) "
                             "VALUES(?1, ?2, ?3, ?4)");
        findEntry_.emplace(db_,
                           "SELECT id, tournament, player, name, entered_at, score, reported_at, "
                           "record IS NOT NULL "
                           "FROM entries WHERE tournament = ?1 AND player = ?2");
        insertResult_.emplace(db_,
                              "UPDATE entries SET score = ?2, reported_at = ?3, record = ?4, "
                              "record_digest = ?5 WHERE id = ?1 AND score IS NULL AND NOT EXISTS "
                              "(SELECT 1 FROM entries WHERE record_digest = ?5)");
        entryOfRecord_.emplace(db_, "SELECT id FROM entries WHERE record_digest = ?1");
        resultRecord_.emplace(db_,
                              "SELECT record FROM entries WHERE id = ?1 AND score IS NOT NULL");
        standings_.emplace(db_,
                           "SELECT id, tournament, player, name, entered_at, score, reported_at, "
                           "record IS NOT NULL "
                           "FROM entries WHERE tournament = ?1 AND score IS NOT NULL "
                           "ORDER BY score DESC, reported_at, id LIMIT ?2");
        entrants_.emplace(db_, "SELECT COUNT(*) FROM entries WHERE tournament = ?1");
        above_.emplace(db_, "SELECT COUNT(*) FROM entries WHERE tournament = ?1 AND score > ?2");
        // ?2 tokens a millisecond, at most ?3, at ?4.
        takeToken_.emplace(db_,
                           "INSERT INTO limits(key, tokens, at) VALUES(?1, ?3 - 1, ?4) "
                           "ON CONFLICT(key) DO UPDATE SET tokens = min(?3, limits.tokens + "
                           "max(0, ?4 - limits.at) * ?2) - 1, at = max(limits.at, ?4) "
                           "WHERE min(?3, limits.tokens + max(0, ?4 - limits.at) * ?2) >= 1");
        tokens_.emplace(db_,
                        "SELECT min(?3, tokens + max(0, ?4 - at) * ?2) FROM limits WHERE key = ?1");
    }
    ~SqliteSession() override {
        subtree_.reset(), all_.reset(), first_.reset(), firstOpen_.reset(), byToken_.reset();
        childKeys_.reset(), addKey_.reset(), removeKey_.reset(), removeKeysBelow_.reset();
        removeAllKeys_.reset();
        removeRange_.reset(), removeAll_.reset(), removeLeaf_.reset(), insert_.reset();
        takeId_.reset(), addPlayer_.reset();
        insertTournament_.reset(), findTournament_.reset(), running_.reset(), insertEntry_.reset();
        findEntry_.reset(), insertResult_.reset(), standings_.reset(), entrants_.reset();
        above_.reset(), resultRecord_.reset(), takeToken_.reset(), tokens_.reset();
        recent_.reset(), renameEntry_.reset(), best_.reset(), entryOfRecord_.reset();
        // close_v2: a statement missed above keeps the connection only until it is finalized,
        // instead of leaking it.
        sqlite3_close_v2(db_);
    }

    std::optional<std::vector<Leaf>> Subtree(const std::string& path, size_t maxBytes) override {
        Statement& s = path.empty() ? *all_ : subtree_->Bind(1, path).Bind(2, SubtreeEnd(path));
        std::vector<Leaf> leaves;
        size_t cost = 0;
        while (s.Step()) {
            leaves.push_back({s.Text(0), s.Text(1)});
            cost += LeafCost(leaves.back().path, leaves.back().value.size());
            if (cost > maxBytes) {
                s.Reset();
                return std::nullopt;
            }
        }
        s.Reset();
        return leaves;
    }
    std::optional<std::string> FirstPath(const std::string& from,
                                         const std::string& before) override {
        Statement& s =
            before.empty() ? firstOpen_->Bind(1, from) : first_->Bind(1, from).Bind(2, before);
        std::optional<std::string> found;
        if (s.Step()) found = s.Text(0);
        s.Reset();
        return found;
    }
    std::vector<std::string> ChildKeys(const std::string& path) override {
        std::vector<std::string> keys;
        childKeys_->Bind(1, path);
        while (childKeys_->Step()) keys.push_back(childKeys_->Text(0));
        childKeys_->Reset();
        return keys;
    }
    void BeginRead() override { Exec("BEGIN"); }
    void EndRead() override { Exec("COMMIT"); }
    std::optional<int64_t> PlayerByToken(const std::string& tokenHash) override {
        std::optional<int64_t> id;
        if (byToken_->Bind(1, tokenHash).Step()) id = byToken_->Int(0);
        byToken_->Reset();
        return id;
    }

    // Takes the write lock at the start, so a transaction that reads before it writes cannot fail
    // later when it tries to upgrade its lock.
    void Begin() override { Exec("BEGIN IMMEDIATE"); }
    void Commit() override { Exec("COMMIT"); }
    void Rollback() override {
        // SQLite ends some failed transactions by itself, for instance on a full disk, and a
        // ROLLBACK would then be an error. The check also makes the call harmless when no
        // transaction is open.
        if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    }
    void LockForWrite(const std::vector<std::string>&) override {}  // BEGIN IMMEDIATE locks

    void Clear(const std::string& path, bool refilled) override {
        if (path.empty()) {
            removeAll_->Run();
            return removeAllKeys_->Run();
        }
        removeRange_->Bind(1, path).Bind(2, SubtreeEnd(path)).Run();
        for (size_t sep = path.find(kSeparator); sep != std::string::npos;
             sep = path.find(kSeparator, sep + 1))
            removeLeaf_->Bind(1, path.substr(0, sep)).Run();
        removeKeysBelow_->Bind(1, path).Bind(2, SubtreeEnd(path)).Run();
        if (refilled) return;
        // The node goes, and each ancestor with nothing left below it, from the deepest up.
        for (std::string node = path; !node.empty();) {
            const size_t sep = node.rfind(kSeparator);
            const std::string parent = sep == std::string::npos ? "" : node.substr(0, sep);
            if (node != path && FirstPath(node, SubtreeEnd(node))) break;
            removeKey_->Bind(1, parent).Bind(2, node.substr(parent.empty() ? 0 : sep + 1)).Run();
            node = parent;
        }
    }
    void InsertLeaf(const std::string& path, const std::string& value) override {
        insert_->Bind(1, path).Bind(2, value).Run();
        AddKeys(path);
    }
    int64_t TakePlayerId() override {
        if (!takeId_->Step()) throw std::runtime_error("sqlite: no player counter");
        const int64_t id = takeId_->Int(0);
        while (takeId_->Step()) {
        }
        takeId_->Reset();
        return id;
    }
    void AddPlayer(int64_t id, const std::string& tokenHash) override {
        addPlayer_->Bind(1, id).Bind(2, tokenHash).Run();
    }

    bool InsertTournament(const TournamentRow& t) override {
        insertTournament_->Bind(1, t.id).Bind(2, t.startsAt).Bind(3, t.endsAt);
        insertTournament_->Bind(4, static_cast<int64_t>(t.seed));
        insertTournament_->Bind(5, static_cast<int64_t>(t.engineSeed));
        insertTournament_->Bind(6, static_cast<int64_t>(t.maxSeconds)).Run();
        return sqlite3_changes(db_) == 1;
    }
    std::optional<std::string> ResultRecord(int64_t entry) override {
        std::optional<std::string> record;
        if (resultRecord_->Bind(1, entry).Step()) record = resultRecord_->Blob(0);
        resultRecord_->Reset();
        return record;
    }
    std::optional<TournamentRow> FindTournament(const std::string& id) override {
        std::optional<TournamentRow> found;
        if (findTournament_->Bind(1, id).Step()) found = ReadTournament(*findTournament_);
        findTournament_->Reset();
        return found;
    }
    std::vector<TournamentRow> RunningTournaments(int64_t now) override {
        std::vector<TournamentRow> rows;
        running_->Bind(1, now);
        while (running_->Step()) rows.push_back(ReadTournament(*running_));
        running_->Reset();
        return rows;
    }
    std::optional<int64_t> InsertEntry(const std::string& tournament, int64_t player,
                                       const std::string& name, int64_t enteredAt) override {
        insertEntry_->Bind(1, tournament).Bind(2, player).Bind(3, name).Bind(4, enteredAt).Run();
        if (sqlite3_changes(db_) != 1) return std::nullopt;
        return sqlite3_last_insert_rowid(db_);
    }
    std::optional<EntryRow> FindEntry(const std::string& tournament, int64_t player) override {
        std::optional<EntryRow> found;
        if (findEntry_->Bind(1, tournament).Bind(2, player).Step()) found = ReadEntry(*findEntry_);
        findEntry_->Reset();
        return found;
    }
    std::vector<TournamentRow> RecentTournaments(int64_t now, int64_t limit) override {
        std::vector<TournamentRow> rows;
        recent_->Bind(1, now).Bind(2, limit);
        while (recent_->Step()) rows.push_back(ReadTournament(*recent_));
        recent_->Reset();
        return rows;
    }
    std::optional<int32_t> BestScore(int64_t player) override {
        std::optional<int32_t> best;
        if (best_->Bind(1, player).Step() && !best_->IsNull(0))
            best = static_cast<int32_t>(best_->Int(0));
        best_->Reset();
        return best;
    }
    void RenameEntry(int64_t entry, const std::string& name) override {
        renameEntry_->Bind(1, entry).Bind(2, name).Run();
    }
    bool InsertResult(int64_t entry, int32_t score, int64_t reportedAt,
                      const std::string& record) override {
        insertResult_->Bind(1, entry).Bind(2, static_cast<int64_t>(score)).Bind(3, reportedAt);
        insertResult_->BindBlob(4, record).BindBlob(5, RecordDigest(record)).Run();
        return sqlite3_changes(db_) == 1;
    }
    std::optional<int64_t> EntryOfRecord(const std::string& record) override {
        std::optional<int64_t> entry;
        if (entryOfRecord_->BindBlob(1, RecordDigest(record)).Step())
            entry = entryOfRecord_->Int(0);
        entryOfRecord_->Reset();
        return entry;
    }
    std::vector<EntryRow> Standings(const std::string& tournament, int64_t limit) override {
        std::vector<EntryRow> rows;
        standings_->Bind(1, tournament).Bind(2, limit);
        while (standings_->Step()) rows.push_back(ReadEntry(*standings_));
        standings_->Reset();
        return rows;
    }
    int64_t EntrantCount(const std::string& tournament) override {
        return Count(entrants_->Bind(1, tournament));
    }
    int64_t ResultsAbove(const std::string& tournament, int32_t score) override {
        return Count(above_->Bind(1, tournament).Bind(2, static_cast<int64_t>(score)));
    }

    std::optional<int64_t> TakeToken(const std::string& key, double perMs, double burst,
                                     int64_t nowMs) override {
        takeToken_->Bind(1, key).Bind(2, perMs).Bind(3, burst).Bind(4, nowMs).Run();
        if (sqlite3_changes(db_) == 1) return std::nullopt;
        const bool found = tokens_->Bind(1, key).Bind(2, perMs).Bind(3, burst).Bind(4, nowMs).Step();
        const double tokens = found ? tokens_->Real(0) : 0;
        tokens_->Reset();
        return static_cast<int64_t>(std::ceil((1 - tokens) / perMs));
    }

private:
    static TournamentRow ReadTournament(const Statement& s) {
        return {s.Text(0),
                s.Int(1),
                s.Int(2),
                static_cast<uint64_t>(s.Int(3)),
                static_cast<uint64_t>(s.Int(4)),
                static_cast<int32_t>(s.Int(5))};
    }
    static EntryRow ReadEntry(const Statement& s) {
        EntryRow e{s.Int(0), s.Text(1), s.Int(2), s.Text(3), s.Int(4), std::nullopt, 0};
        if (!s.IsNull(5)) {
            e.score = static_cast<int32_t>(s.Int(5));
            e.reportedAt = s.Int(6);
        }
        e.recordKept = s.Int(7) != 0;
        return e;
    }
    static int64_t Count(Statement& s) {
        const int64_t n = s.Step() ? s.Int(0) : 0;
        s.Reset();
        return n;
    }

    // Every node on the way to `path`, in the index of keys.
    void AddKeys(const std::string& path) {
        if (path.empty()) return;  // a plain value at the root
        size_t start = 0;
        while (true) {
            const size_t sep = path.find(kSeparator, start);
            addKey_->Bind(1, start == 0 ? std::string() : path.substr(0, start - 1))
                .Bind(2, path.substr(start, sep == std::string::npos ? sep : sep - start))
                .Run();
            if (sep == std::string::npos) return;
            start = sep + 1;
        }
    }

    // Brings a store made by an earlier version up to this one's, once, whichever session
    // opens it first. 1: the index of keys by parent, for shallow reads. 2: the buckets of the
    // limits on players. 3: the digest of each result's record, which a record may be accepted
    // under once.
    int Version() {
        Statement v(db_, "PRAGMA user_version");
        return v.Step() ? static_cast<int>(v.Int(0)) : 0;
    }
    void Migrate() {
        if (Version() >= 3) return;
        Exec("BEGIN IMMEDIATE");
        try {
            if (Version() < 1) {
                Exec(
                    "CREATE TABLE IF NOT EXISTS tree_keys(parent TEXT NOT NULL, key TEXT NOT "
                    "NULL, PRIMARY KEY(parent, key)) WITHOUT ROWID");
                addKey_.emplace(db_, "INSERT OR IGNORE INTO tree_keys(parent, key) VALUES(?1, ?2)");
                Statement paths(db_, "SELECT path FROM tree");
                while (paths.Step()) AddKeys(paths.Text(0));
                addKey_.reset();
                Exec("PRAGMA user_version = 1");
            }
            if (Version() < 2) {
                Exec(
                    "CREATE TABLE IF NOT EXISTS limits(key TEXT PRIMARY KEY, tokens REAL NOT "
                    "NULL, at INTEGER NOT NULL) WITHOUT ROWID");
                Exec("PRAGMA user_version = 2");
            }
            if (Version() < 3) {
                Exec("ALTER TABLE entries ADD COLUMN record_digest BLOB");
                // Copies accepted before there were digests stay on their boards; the first
                // keeps the digest, so no copy of it counts again.
                std::set<std::string> seen;
                Statement records(db_, "SELECT id, record FROM entries WHERE record IS NOT NULL "
                                       "ORDER BY id");
                Statement set(db_, "UPDATE entries SET record_digest = ?2 WHERE id = ?1");
                while (records.Step())
                    if (std::string d = RecordDigest(records.Blob(1)); seen.insert(d).second)
                        set.Bind(1, records.Int(0)).BindBlob(2, d).Run();
                Exec("CREATE UNIQUE INDEX entries_record ON entries(record_digest)");
                Exec("PRAGMA user_version = 3");
            }
            Exec("COMMIT");
        } catch (...) {
            Exec("ROLLBACK");
            throw;
        }
    }

    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // SQLite allocated the error text, so it is copied into the message and then freed
            // before the throw.
            const std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error("sqlite: " + message);
        }
    }

    sqlite3* db_ = nullptr;
    std::optional<Statement> subtree_, all_, first_, firstOpen_, byToken_, removeRange_, removeAll_,
        removeLeaf_, insert_, childKeys_, addKey_, removeKey_, removeKeysBelow_, removeAllKeys_,
        takeId_, addPlayer_, insertTournament_, findTournament_, running_, insertEntry_, findEntry_,
        insertResult_, resultRecord_, standings_, entrants_, above_, takeToken_, tokens_,
        recent_, renameEntry_, best_, entryOfRecord_;
};

}  // namespace

SqliteStorage::SqliteStorage(std::filesystem::path file) : file_(std::move(file)) {
    // SQLite counts every allocation under one process-wide lock unless told not to, which
    // serialises reads on every thread; the count is not used. Only possible before SQLite's
    // first use in the process (it is refused, harmlessly, after).
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)uncounted;
    Open();  // creates the file and the tables, and fails early on a bad folder
}

std::unique_ptr<StorageSession> SqliteStorage::Open() {
    return std::make_unique<SqliteSession>(file_);
}

}  // namespace services
