#include "services/PostgresStorage.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <pqxx/pqxx>

#include "services/TreePath.h"

namespace services {
namespace {

// Advisory lock keys: one for the whole tree (held shared by writes below the second level,
// exclusively by writes above it), then one per second-level subtree.
constexpr int64_t kTreeLock = 0x43617264;
// A key of its own, so that a session starting up does not wait for writers of the tree.
constexpr int64_t kSchemaLock = 0x43617265;

// Folds the path into a 64-bit number byte by byte; the shift drops one bit so that the key is not
// negative. Two paths that hash alike merely share a lock, which costs some waiting but breaks
// nothing.
int64_t SubtreeLock(const std::string& stored) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : stored) h = (h ^ c) * 1099511628211ull;
    return static_cast<int64_t>(h >> 1);
}

class PostgresSession : public StorageSession {
    static constexpr size_t kPage = 2000;
    static constexpr size_t kMaxQueued = 1024 * 1024;
    // Into the index of keys: (parent, key) of each node on the way to the stored paths
    // `paths` selects.
    static std::string AddKeysOf(const std::string& paths) {
        return "INSERT INTO tree_keys(parent, key) SELECT array_to_string(a[1:i-1], E'\\x1F'), "
               "a[i] FROM (SELECT string_to_array(p, E'\\x1F') AS a FROM (" +
               paths +
               ") AS ps(p) WHERE p <> '') s, generate_subscripts(s.a, 1) AS i ON CONFLICT DO "
               "NOTHING";
    }

    // Brings a database made by an earlier version up to this one's, under the schema lock.
    // 1: the index of keys by parent, for shallow reads. 2: the buckets of the limits on
    // players. 3: the digest of each result's record, which a record may be accepted under once.
    static void Migrate(pqxx::work& w) {
        w.exec(
            "CREATE TABLE IF NOT EXISTS tree_keys(parent TEXT COLLATE \"C\" NOT NULL, key TEXT "
            "COLLATE \"C\" NOT NULL, PRIMARY KEY(parent, key))");
        w.exec("INSERT INTO counters VALUES('schema', 0) ON CONFLICT DO NOTHING");
        const int64_t version =
            w.exec("SELECT value FROM counters WHERE name = 'schema'")[0][0].as<int64_t>();
        if (version >= 3) return;
        if (version < 1) w.exec(AddKeysOf("SELECT path FROM tree"));
        if (version < 2)
            w.exec(
                "CREATE TABLE IF NOT EXISTS limits(key TEXT PRIMARY KEY, tokens DOUBLE PRECISION "
                "NOT NULL, at BIGINT NOT NULL)");
        if (version < 3) {
            w.exec("ALTER TABLE entries ADD COLUMN IF NOT EXISTS record_digest BYTEA");
            // Copies accepted before there were digests stay on their boards; the first keeps
            // the digest, so no copy of it counts again.
            w.exec(
                "UPDATE entries SET record_digest = sha256(record) WHERE id IN (SELECT MIN(id) "
                "FROM entries WHERE record IS NOT NULL GROUP BY sha256(record))");
            w.exec("CREATE UNIQUE INDEX IF NOT EXISTS entries_record ON entries(record_digest)");
        }
        w.exec("UPDATE counters SET value = 3 WHERE name = 'schema'");
    }

public:
    explicit PostgresSession(const std::string& url) : conn_(url) {
        {
            pqxx::work w(conn_);
            w.exec("SELECT pg_advisory_xact_lock(" + std::to_string(kSchemaLock) + ")");
            w.exec(
                "CREATE TABLE IF NOT EXISTS tree(path TEXT COLLATE \"C\" PRIMARY KEY, value TEXT "
                "NOT NULL)");
            w.exec(
                "CREATE TABLE IF NOT EXISTS players(id BIGINT PRIMARY KEY, token_hash TEXT NOT "
                "NULL UNIQUE)");
            w.exec(
                "CREATE TABLE IF NOT EXISTS counters(name TEXT PRIMARY KEY, value BIGINT NOT "
                "NULL)");
            w.exec("INSERT INTO counters VALUES('players', 0) ON CONFLICT DO NOTHING");
            // Seeds are 64-bit unsigned, kept as the signed integer with the same bits.
            w.exec(
                "CREATE TABLE IF NOT EXISTS tournaments(id TEXT COLLATE \"C\" PRIMARY KEY, "
                "starts_at BIGINT NOT NULL, ends_at BIGINT NOT NULL, seed BIGINT NOT NULL, "
                "engine_seed BIGINT NOT NULL, max_seconds INTEGER NOT NULL)");
            w.exec(
                "CREATE TABLE IF NOT EXISTS entries(id BIGSERIAL PRIMARY KEY, tournament TEXT "
                "COLLATE \"C\" NOT NULL REFERENCES tournaments(id), player BIGINT NOT NULL, "
                "name TEXT NOT NULL, entered_at BIGINT NOT NULL, score INTEGER, reported_at "
                "BIGINT, record BYTEA, UNIQUE(tournament, player))");
            w.exec(
                "CREATE INDEX IF NOT EXISTS entries_standing ON entries(tournament, score DESC, "
                "reported_at) WHERE score IS NOT NULL");
            w.exec("CREATE INDEX IF NOT EXISTS tournaments_ending ON tournaments(ends_at)");
            w.exec(
                "CREATE INDEX IF NOT EXISTS entries_player ON entries(player, score) WHERE score "
                "IS NOT NULL");
            Migrate(w);
            w.commit();
        }
        const std::string page = " ORDER BY path LIMIT " + std::to_string(kPage);
        conn_.prepare("page", "SELECT path, value FROM tree WHERE path >= $1 AND path < $2" + page);
        conn_.prepare("nextPage",
                      "SELECT path, value FROM tree WHERE path > $1 AND path < $2" + page);
        conn_.prepare("pageAll", "SELECT path, value FROM tree" + page);
        conn_.prepare("nextPageAll", "SELECT path, value FROM tree WHERE path > $1" + page);
        conn_.prepare("first",
                      "SELECT path FROM tree WHERE path >= $1 AND path < $2 ORDER BY path LIMIT 1");
        conn_.prepare("firstOpen", "SELECT path FROM tree WHERE path >= $1 ORDER BY path LIMIT 1");
        conn_.prepare("byToken", "SELECT id FROM players WHERE token_hash = $1");
        conn_.prepare("childKeys", "SELECT key FROM tree_keys WHERE parent = $1 ORDER BY key");
        conn_.prepare(
            "takeId",
            "UPDATE counters SET value = value + 1 WHERE name = 'players' RETURNING value - 1");
        conn_.prepare("addPlayer", "INSERT INTO players(id, token_hash) VALUES($1, $2)");
        conn_.prepare("insertTournament",
                      "INSERT INTO tournaments(id, starts_at, ends_at, seed, engine_seed, "
                      "max_seconds) VALUES($1, $2, $3, $4, $5, $6) ON CONFLICT DO NOTHING");
        conn_.prepare("findTournament",
                      "SELECT id, starts_at, ends_at, seed, engine_seed, max_seconds FROM "
                      "tournaments WHERE id = $1");
        conn_.prepare("running",
                      "SELECT id, starts_at, ends_at, seed, engine_seed, max_seconds FROM "
                      "tournaments WHERE starts_at <= $1 AND $1 < ends_at "
                      "ORDER BY starts_at DESC, id LIMIT 100");
        conn_.prepare("recent",
                      "SELECT id, starts_at, ends_at, seed, engine_seed, max_seconds FROM "
                      "tournaments WHERE starts_at <= $1 ORDER BY ends_at DESC, id LIMIT $2");
        conn_.prepare("best",
                      "SELECT MAX(score) FROM entries WHERE player = $1 AND score IS NOT NULL");
        conn_.prepare("renameEntry", "UPDATE entries SET name = $2 WHERE id = $1 AND score IS NULL");
        conn_.prepare("insertEntry",
                      "INSERT INTO entries(tournament, player, name, entered_at) "
                      "VALUES($1, $2, $3, $4) ON CONFLICT DO NOTHING RETURNING id");
        conn_.prepare("findEntry",
                      "SELECT id, tournament, player, name, entered_at, score, reported_at, "
                      "record IS NOT NULL FROM "
                      "entries WHERE tournament = $1 AND player = $2");
        conn_.prepare("insertResult",
                      "UPDATE entries SET score = $2, reported_at = $3, record = $4, "
                      "record_digest = sha256($4) WHERE id = $1 AND score IS NULL AND NOT EXISTS "
                      "(SELECT 1 FROM entries WHERE record_digest = sha256($4))");
        conn_.prepare("entryOfRecord", "SELECT id FROM entries WHERE record_digest = sha256($1)");
        conn_.prepare("resultRecord",
                      "SELECT record FROM entries WHERE id = $1 AND score IS NOT NULL");
        conn_.prepare("standings",
                      "SELECT id, tournament, player, name, entered_at, score, reported_at, "
                      "record IS NOT NULL FROM "
                      "entries WHERE tournament = $1 AND score IS NOT NULL "
                      "ORDER BY score DESC, reported_at, id LIMIT $2");
        conn_.prepare("entrants", "SELECT COUNT(*) FROM entries WHERE tournament = $1");
        conn_.prepare("above", "SELECT COUNT(*) FROM entries WHERE tournament = $1 AND score > $2");
        // $2 tokens a millisecond, at most $3, at $4.
        const std::string filled =
            "LEAST($3::float8, limits.tokens + GREATEST(0, $4::bigint - limits.at) * $2::float8)";
        conn_.prepare("takeToken",
                      "INSERT INTO limits(key, tokens, at) VALUES($1, $3::float8 - 1, $4::bigint) "
                      "ON CONFLICT(key) DO UPDATE SET tokens = " + filled +
                          " - 1, at = GREATEST(limits.at, $4::bigint) WHERE " + filled + " >= 1");
        conn_.prepare("tokens", "SELECT " + filled + " FROM limits WHERE key = $1");
    }

    std::optional<std::vector<Leaf>> Subtree(const std::string& path, size_t maxBytes) override {
        const std::string end = path.empty() ? std::string() : path + kAfterSeparator;
        std::vector<Leaf> leaves;
        size_t cost = 0;
        // Pages of the subtree, from after `leaves`' last; false once past the bound or done.
        const auto page = [&]() {
            const pqxx::result r = leaves.empty()
                                       ? (end.empty() ? Run("pageAll") : Run("page", path, end))
                                       : (end.empty() ? Run("nextPageAll", leaves.back().path)
                                                      : Run("nextPage", leaves.back().path, end));
            for (const auto& row : r) {
                leaves.push_back({row[0].c_str(), row[1].c_str()});
                cost += LeafCost(leaves.back().path, leaves.back().value.size());
                if (cost > maxBytes) return false;
            }
            return r.size() == kPage;
        };
        // One page is one statement, consistent on its own; a subtree of several is read again
        // from its start in one snapshot.
        bool more = page();
        if (more && !read_ && !write_) {
            leaves.clear();
            cost = 0;
            BeginRead();
            try {
                while ((more = page())) {
                }
            } catch (...) {
                read_.reset();
                throw;
            }
            EndRead();
        } else {
            while (more) more = page();
        }
        if (cost > maxBytes) return std::nullopt;
        return leaves;
    }
    std::optional<std::string> FirstPath(const std::string& from,
                                         const std::string& before) override {
        const pqxx::result r = before.empty() ? Run("firstOpen", from) : Run("first", from, before);
        if (r.empty()) return std::nullopt;
        return std::string(r[0][0].c_str());
    }
    void BeginRead() override { read_.emplace(conn_); }
    void EndRead() override {
        if (read_) read_->commit();
        read_.reset();
    }
    std::optional<int64_t> PlayerByToken(const std::string& tokenHash) override {
        const pqxx::result r = Run("byToken", tokenHash);
        if (r.empty()) return std::nullopt;
        return r[0][0].as<int64_t>();
    }

    // A transaction's writes are queued as text and sent together, in one round trip, when it
    // next reads or commits: a shared commit of hundreds of writes is a few round trips, not two
    // for each write.
    void Begin() override {
        queued_.clear();
        write_.emplace(conn_);
    }
    void Commit() override {
        Flush();
        write_->commit();
        write_.reset();
    }
    void Rollback() override {
        queued_.clear();
        if (write_) write_->abort();
        write_.reset();
    }
    void LockForWrite(const std::vector<std::string>& paths) override {
        bool wholeTree = false;
        std::vector<int64_t> keys;
        for (const auto& path : paths) {
            const size_t first = path.find(kSeparator);
            if (first == std::string::npos) {
                wholeTree = true;
                continue;
            }
            const size_t second = path.find(kSeparator, first + 1);
            keys.push_back(SubtreeLock(path.substr(0, second)));
        }
        // Always the tree lock first, then the subtree locks in one order: no deadlocks.
        queued_ += std::string("SELECT ") +
                   (wholeTree ? "pg_advisory_xact_lock(" : "pg_advisory_xact_lock_shared(") +
                   std::to_string(kTreeLock) + ");";
        if (wholeTree || keys.empty()) return;
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        std::string values;
        for (const int64_t k : keys)
            values += (values.empty() ? "(" : ",(") + std::to_string(k) + "::bigint)";
        queued_ += "SELECT pg_advisory_xact_lock(k) FROM (VALUES " + values + ") AS v(k);";
    }

    void Clear(const std::string& path, bool refilled) override {
        if (path.empty()) {
            queued_ += "DELETE FROM tree; DELETE FROM tree_keys;";
            return;
        }
        // The subtree's range and the leaves above it, and the index's keys below the node.
        const std::string low = Quote(path), high = Quote(path + kAfterSeparator);
        queued_ +=
            "WITH d AS (DELETE FROM tree WHERE (path >= " + low + " AND path < " + high + ")";
        for (size_t sep = path.find(kSeparator); sep != std::string::npos;
             sep = path.find(kSeparator, sep + 1))
            queued_ += " OR path = " + Quote(path.substr(0, sep));
        queued_ += ") DELETE FROM tree_keys WHERE parent >= " + low + " AND parent < " + high + ";";
        if (refilled) return;
        // The node leaves the index, and so does each ancestor with nothing left below it:
        // (parent, key, the node's range) for each, in a second statement, which sees the first.
        std::string values;
        for (std::string node = path; !node.empty();) {
            const size_t sep = node.rfind(kSeparator);
            const std::string parent = sep == std::string::npos ? "" : node.substr(0, sep);
            values += std::string(values.empty() ? "(" : ", (") + Quote(parent) + "::text, " +
                      Quote(node.substr(parent.empty() ? 0 : sep + 1)) + "::text, " + Quote(node) +
                      "::text, " + Quote(node + kAfterSeparator) + "::text)";
            node = parent;
        }
        queued_ += "DELETE FROM tree_keys k USING (VALUES " + values +
                   ") AS v(parent, key, low, high) WHERE k.parent = v.parent AND k.key = v.key AND "
                   "NOT EXISTS (SELECT 1 FROM tree WHERE path >= v.low COLLATE \"C\" AND path < "
                   "v.high COLLATE \"C\");";
    }
    std::vector<std::string> ChildKeys(const std::string& path) override {
        std::vector<std::string> keys;
        for (const auto& row : Run("childKeys", path)) keys.emplace_back(row[0].c_str());
        return keys;
    }
    // The leaf, and every node on the way to it in the index of keys, in one statement.
    void InsertLeaf(const std::string& path, const std::string& value) override {
        const std::string p = Quote(path);
        queued_ += "WITH t AS (INSERT INTO tree(path, value) VALUES(" + p + ", " + Quote(value) +
                   ") ON CONFLICT (path) DO UPDATE SET value = EXCLUDED.value) " +
                   AddKeysOf("SELECT " + p + "::text") + ";";
        // Sent on before the text grows past a few big writes' worth.
        if (queued_.size() > kMaxQueued) Flush();
    }
    int64_t TakePlayerId() override { return Run("takeId")[0][0].as<int64_t>(); }
    void AddPlayer(int64_t id, const std::string& tokenHash) override {
        Run("addPlayer", id, tokenHash);
    }

    bool InsertTournament(const TournamentRow& t) override {
        return Run("insertTournament", t.id, t.startsAt, t.endsAt, static_cast<int64_t>(t.seed),
                   static_cast<int64_t>(t.engineSeed), t.maxSeconds)
                   .affected_rows() == 1;
    }
    std::optional<TournamentRow> FindTournament(const std::string& id) override {
        const pqxx::result r = Run("findTournament", id);
        if (r.empty()) return std::nullopt;
        return ReadTournament(r[0]);
    }
    std::vector<TournamentRow> RunningTournaments(int64_t now) override {
        std::vector<TournamentRow> rows;
        for (const auto& row : Run("running", now)) rows.push_back(ReadTournament(row));
        return rows;
    }
    std::optional<int64_t> InsertEntry(const std::string& tournament, int64_t player,
                                       const std::string& name, int64_t enteredAt) override {
        const pqxx::result r = Run("insertEntry", tournament, player, name, enteredAt);
        if (r.empty()) return std::nullopt;
        return r[0][0].as<int64_t>();
    }
    std::optional<EntryRow> FindEntry(const std::string& tournament, int64_t player) override {
        const pqxx::result r = Run("findEntry", tournament, player);
        if (r.empty()) return std::nullopt;
        return ReadEntry(r[0]);
    }
    std::vector<TournamentRow> RecentTournaments(int64_t now, int64_t limit) override {
        std::vector<TournamentRow> rows;
        for (const auto& row : Run("recent", now, limit)) rows.push_back(ReadTournament(row));
        return rows;
    }
    std::optional<int32_t> BestScore(int64_t player) override {
        const pqxx::result r = Run("best", player);
        if (r.empty() || r[0][0].is_null()) return std::nullopt;
        return r[0][0].as<int32_t>();
    }
    void RenameEntry(int64_t entry, const std::string& name) override {
        Run("renameEntry", entry, name);
    }
    bool InsertResult(int64_t entry, int32_t score, int64_t reportedAt,
                      const std::string& record) override {
        const pqxx::binarystring bytes(record);
        return Run("insertResult", entry, score, reportedAt, bytes).affected_rows() == 1;
    }
    std::optional<int64_t> EntryOfRecord(const std::string& record) override {
        const pqxx::result r = Run("entryOfRecord", pqxx::binarystring(record));
        if (r.empty()) return std::nullopt;
        return r[0][0].as<int64_t>();
    }
    std::optional<std::string> ResultRecord(int64_t entry) override {
        const pqxx::result r = Run("resultRecord", entry);
        if (r.empty()) return std::nullopt;
        return pqxx::binarystring(r[0][0]).str();
    }
    std::vector<EntryRow> Standings(const std::string& tournament, int64_t limit) override {
        std::vector<EntryRow> rows;
        for (const auto& row : Run("standings", tournament, limit)) rows.push_back(ReadEntry(row));
        return rows;
    }
    int64_t EntrantCount(const std::string& tournament) override {
        return Run("entrants", tournament)[0][0].as<int64_t>();
    }
    int64_t ResultsAbove(const std::string& tournament, int32_t score) override {
        return Run("above", tournament, score)[0][0].as<int64_t>();
    }

    std::optional<int64_t> TakeToken(const std::string& key, double perMs, double burst,
                                     int64_t nowMs) override {
        if (Run("takeToken", key, perMs, burst, nowMs).affected_rows() == 1) return std::nullopt;
        const pqxx::result r = Run("tokens", key, perMs, burst, nowMs);
        const double tokens = r.empty() ? 0 : r[0][0].as<double>();
        return static_cast<int64_t>(std::ceil((1 - tokens) / perMs));
    }

private:
    static TournamentRow ReadTournament(const pqxx::row& r) {
        return {r[0].c_str(),
                r[1].as<int64_t>(),
                r[2].as<int64_t>(),
                static_cast<uint64_t>(r[3].as<int64_t>()),
                static_cast<uint64_t>(r[4].as<int64_t>()),
                r[5].as<int32_t>()};
    }
    static EntryRow ReadEntry(const pqxx::row& r) {
        EntryRow e{r[0].as<int64_t>(),
                   r[1].c_str(),
                   r[2].as<int64_t>(),
                   r[3].c_str(),
                   r[4].as<int64_t>(),
                   std::nullopt,
                   0};
        if (!r[5].is_null()) {
            e.score = r[5].as<int32_t>();
            e.reportedAt = r[6].as<int64_t>();
        }
        e.recordKept = r[7].as<bool>();
        return e;
    }

    // Runs a prepared statement in the open write or read transaction, else alone.
    template <class... Args>
    pqxx::result Run(const char* name, const Args&... args) {
        if (write_) {
            Flush();  // a read in a transaction sees its writes
            return write_->exec_prepared(name, args...);
        }
        if (read_) return read_->exec_prepared(name, args...);
        pqxx::nontransaction n(conn_);
        return n.exec_prepared(name, args...);
    }

    void Flush() {
        if (queued_.empty()) return;
        write_->exec(queued_);
        queued_.clear();
    }
    std::string Quote(const std::string& text) { return conn_.quote(text); }

    pqxx::connection conn_;
    std::optional<pqxx::work> write_;
    std::string queued_;  // the open transaction's writes, not sent yet
    std::optional<pqxx::transaction<pqxx::repeatable_read, pqxx::read_only>> read_;
};

}  // namespace

PostgresStorage::PostgresStorage(std::string url) : url_(std::move(url)) {
    Open();  // creates the tables, and fails early on a bad address
}

// Each call makes a new connection and repeats the schema step and the preparing, so a session is
// worth keeping for more than one query. The caller owns it.
std::unique_ptr<StorageSession> PostgresStorage::Open() {
    return std::make_unique<PostgresSession>(url_);
}

}  // namespace services
