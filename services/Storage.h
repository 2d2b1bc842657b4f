#pragma once
// What the tree database needs of a SQL store. The tree's meaning (subtrees, merges, arrays,
// players) lives in Tree; a backend only keeps leaves by stored path and a player counter.
// Every leaf row holds one JSON scalar (its text) at a stored path (see TreePath.h).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/TreePath.h"

namespace services {

// A tournament: one deal for every entrant, open from its start to its end (UTC milliseconds).
struct TournamentRow {
    std::string id;
    int64_t startsAt = 0;
    int64_t endsAt = 0;
    uint64_t seed = 0;        // the shared random stream's
    uint64_t engineSeed = 0;  // the engine generator's
    int32_t maxSeconds = 0;   // the most game time a match record may span
};

// A player's one go at a tournament, and its verified result once there is one.
struct EntryRow {
    int64_t id = 0;
    std::string tournament;
    int64_t player = 0;
    std::string name;  // the player's name when they entered
    int64_t enteredAt = 0;
    std::optional<int32_t> score;
    int64_t reportedAt = 0;
    bool recordKept = false;  // the match record the result was proven by is stored
};

struct Leaf {
    std::string path;   // stored form
    std::string value;  // JSON text of a string, number or boolean
};

// The fewest bytes a leaf adds to its subtree's JSON: its own key, quoted, a colon, the value and
// a comma. A read of a subtree stops once these pass its bound: the answer would be larger.
inline size_t LeafCost(const std::string& path, size_t valueBytes) {
    const size_t sep = path.rfind(kSeparator);
    return (sep == std::string::npos ? path.size() : path.size() - sep - 1) + valueBytes + 4;
}

// One connection. Reads run on their own; writes run inside Begin/Commit on a writer's session.
class StorageSession {
public:
    virtual ~StorageSession() = default;

    // The leaf at `path` and every leaf below it, in path order (everything for the root "");
    // none once their LeafCost passes `maxBytes` (what was read is dropped, never all of it
    // held).
    virtual std::optional<std::vector<Leaf>> Subtree(const std::string& path, size_t maxBytes) = 0;
    // The smallest stored path in [from, before) (no upper bound when `before` is empty).
    virtual std::optional<std::string> FirstPath(const std::string& from,
                                                 const std::string& before) = 0;
    // The keys of the node at `path`'s children, in order (the root's for ""), from the index
    // of keys by parent: no value is read.
    virtual std::vector<std::string> ChildKeys(const std::string& path) = 0;
    // A consistent view for several reads in a row.
    virtual void BeginRead() = 0;
    virtual void EndRead() = 0;
    // The player whose token hashes to `tokenHash`.
    virtual std::optional<int64_t> PlayerByToken(const std::string& tokenHash) = 0;

    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Serialises writers of other processes on the same database: called once per transaction
    // with the stored paths it will write (empty for the root).
    virtual void LockForWrite(const std::vector<std::string>& paths) = 0;

    // Makes room for a new subtree at `path`: removes the leaf there, every leaf below it and
    // any leaf above it (a plain value above a path gives way to the subtree). Everything for
    // the root. `refilled`: leaves at or below `path` follow in this transaction, so the node
    // stays; otherwise it leaves the index of keys, and so does each ancestor left empty.
    virtual void Clear(const std::string& path, bool refilled) = 0;
    // Stores the leaf, and its key and its ancestors' in the index of keys.
    virtual void InsertLeaf(const std::string& path, const std::string& value) = 0;
    // Takes the next player identifier: 0, 1, 2 ... with no gaps.
    virtual int64_t TakePlayerId() = 0;
    virtual void AddPlayer(int64_t id, const std::string& tokenHash) = 0;

    // Tournaments. Each call is one statement, atomic on its own (no Begin needed).
    // False when a tournament with that id exists already (it is left as it is).
    virtual bool InsertTournament(const TournamentRow& row) = 0;
    virtual std::optional<TournamentRow> FindTournament(const std::string& id) = 0;
    // Those running at `now` (start <= now < end), the latest start first.
    virtual std::vector<TournamentRow> RunningTournaments(int64_t now) = 0;
    // Those started by `now`, the latest end first, at most `limit`.
    virtual std::vector<TournamentRow> RecentTournaments(int64_t now, int64_t limit) = 0;
    // The new entry's id; none when the player has entered this tournament before.
    virtual std::optional<int64_t> InsertEntry(const std::string& tournament, int64_t player,
                                               const std::string& name, int64_t enteredAt) = 0;
    virtual std::optional<EntryRow> FindEntry(const std::string& tournament, int64_t player) = 0;
    // The name an entry shows, while it has no result yet.
    virtual void RenameEntry(int64_t entry, const std::string& name) = 0;
    // Stores the verified result; false when the entry already has one, or another entry's
    // result was proven by the same record bytes.
    virtual bool InsertResult(int64_t entry, int32_t score, int64_t reportedAt,
                              const std::string& record) = 0;
    // The entry whose result was proven by exactly these record bytes (known by their digest).
    virtual std::optional<int64_t> EntryOfRecord(const std::string& record) = 0;
    // The match record of the entry's stored result; none while it has none.
    virtual std::optional<std::string> ResultRecord(int64_t entry) = 0;
    // The entries with a result, best first (ties: the earlier report first), at most `limit`.
    virtual std::vector<EntryRow> Standings(const std::string& tournament, int64_t limit) = 0;
    virtual int64_t EntrantCount(const std::string& tournament) = 0;
    // The player's best verified score in any tournament; none before their first.
    virtual std::optional<int32_t> BestScore(int64_t player) = 0;
    // How many results beat `score` (for a rank: one more than this).
    virtual int64_t ResultsAbove(const std::string& tournament, int32_t score) = 0;

    // Takes a token from the bucket `key` (full, `burst` tokens, when new), which fills by
    // `perMs` tokens a millisecond; one statement, so processes on one database share it.
    // None when a token was taken, else the milliseconds until there is one.
    virtual std::optional<int64_t> TakeToken(const std::string& key, double perMs, double burst,
                                             int64_t nowMs) = 0;
};

class Storage {
public:
    virtual ~Storage() = default;
    virtual std::unique_ptr<StorageSession> Open() = 0;
    // "sqlite" or "postgresql", for the log.
    virtual std::string Kind() const = 0;
};

}  // namespace services
