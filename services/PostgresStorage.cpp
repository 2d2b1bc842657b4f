#include "services/PostgresStorage.h"

#include <algorithm>
#include <optional>
#include <pqxx/pqxx>
#include <set>

#include "services/TreePath.h"

namespace services {
namespace {

// Advisory lock keys: one for the whole tree (held shared by writes below the second level,
// exclusively by writes above it), then one per second-level subtree.
constexpr int64_t kTreeLock = 0x43617264;
constexpr int64_t kSchemaLock = 0x43617265;

int64_t SubtreeLock(const std::string& stored) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : stored) h = (h ^ c) * 1099511628211ull;
    return static_cast<int64_t>(h >> 1);
}

class PostgresSession : public StorageSession {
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
            w.commit();
        }
        conn_.prepare("subtree",
                      "SELECT path, value FROM tree WHERE path >= $1 AND path < $2 ORDER BY path");
        conn_.prepare("all", "SELECT path, value FROM tree ORDER BY path");
        conn_.prepare("first",
                      "SELECT path FROM tree WHERE path >= $1 AND path < $2 ORDER BY path LIMIT 1");
        conn_.prepare("firstOpen", "SELECT path FROM tree WHERE path >= $1 ORDER BY path LIMIT 1");
        conn_.prepare("byToken", "SELECT id FROM players WHERE token_hash = $1");
        conn_.prepare("removeAll", "DELETE FROM tree");
        conn_.prepare("insert",
                      "INSERT INTO tree(path, value) VALUES($1, $2) "
                      "ON CONFLICT (path) DO UPDATE SET value = EXCLUDED.value");
        conn_.prepare(
            "takeId",
            "UPDATE counters SET value = value + 1 WHERE name = 'players' RETURNING value - 1");
        conn_.prepare("addPlayer", "INSERT INTO players(id, token_hash) VALUES($1, $2)");
    }

    std::vector<Leaf> Subtree(const std::string& path) override {
        const pqxx::result r =
            path.empty() ? Run("all") : Run("subtree", path, path + kAfterSeparator);
        std::vector<Leaf> leaves;
        leaves.reserve(r.size());
        for (const auto& row : r) leaves.push_back({row[0].c_str(), row[1].c_str()});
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

    void Begin() override { write_.emplace(conn_); }
    void Commit() override {
        write_->commit();
        write_.reset();
    }
    void Rollback() override {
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
        write_->exec(std::string("SELECT ") +
                     (wholeTree ? "pg_advisory_xact_lock(" : "pg_advisory_xact_lock_shared(") +
                     std::to_string(kTreeLock) + ")");
        if (wholeTree || keys.empty()) return;
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        std::string values;
        for (const int64_t k : keys)
            values += (values.empty() ? "(" : ",(") + std::to_string(k) + "::bigint)";
        write_->exec("SELECT pg_advisory_xact_lock(k) FROM (VALUES " + values + ") AS v(k)");
    }

    void Clear(const std::string& path) override {
        if (path.empty()) {
            Run("removeAll");
            return;
        }
        // One round trip: the subtree's range and the leaves above it, in a statement prepared
        // once for each depth.
        std::vector<std::string> params = {path, path + kAfterSeparator};
        for (size_t sep = path.find(kSeparator); sep != std::string::npos;
             sep = path.find(kSeparator, sep + 1))
            params.push_back(path.substr(0, sep));
        const std::string name = "clear" + std::to_string(params.size());
        if (clearPrepared_.insert(params.size()).second) {
            std::string sql = "DELETE FROM tree WHERE (path >= $1 AND path < $2)";
            for (size_t i = 3; i <= params.size(); ++i) sql += " OR path = $" + std::to_string(i);
            conn_.prepare(name, sql);
        }
        write_->exec_prepared(name, pqxx::prepare::make_dynamic_params(params));
    }
    void InsertLeaf(const std::string& path, const std::string& value) override {
        Run("insert", path, value);
    }
    int64_t TakePlayerId() override { return Run("takeId")[0][0].as<int64_t>(); }
    void AddPlayer(int64_t id, const std::string& tokenHash) override {
        Run("addPlayer", id, tokenHash);
    }

private:
    // Runs a prepared statement in the open write or read transaction, else alone.
    template <class... Args>
    pqxx::result Run(const char* name, const Args&... args) {
        if (write_) return write_->exec_prepared(name, args...);
        if (read_) return read_->exec_prepared(name, args...);
        pqxx::nontransaction n(conn_);
        return n.exec_prepared(name, args...);
    }

    pqxx::connection conn_;
    std::optional<pqxx::work> write_;
    std::set<size_t> clearPrepared_;
    std::optional<pqxx::transaction<pqxx::repeatable_read, pqxx::read_only>> read_;
};

}  // namespace

PostgresStorage::PostgresStorage(std::string url) : url_(std::move(url)) {
    Open();  // creates the tables, and fails early on a bad address
}

std::unique_ptr<StorageSession> PostgresStorage::Open() {
    return std::make_unique<PostgresSession>(url_);
}

}  // namespace services
