#pragma once
// What the tree database needs of a SQL store. The tree's meaning (subtrees, merges, arrays,
// players) lives in Tree; a backend only keeps leaves by stored path and a player counter.
// Every leaf row holds one JSON scalar (its text) at a stored path (see TreePath.h).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

struct Leaf {
    std::string path;   // stored form
    std::string value;  // JSON text of a string, number or boolean
};

// One connection. Reads run on their own; writes run inside Begin/Commit on a writer's session.
class StorageSession {
public:
    virtual ~StorageSession() = default;

    // The leaf at `path` and every leaf below it, in path order (everything for the root "").
    virtual std::vector<Leaf> Subtree(const std::string& path) = 0;
    // The smallest stored path in [from, before) (no upper bound when `before` is empty).
    virtual std::optional<std::string> FirstPath(const std::string& from,
                                                 const std::string& before) = 0;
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
    // the root.
    virtual void Clear(const std::string& path) = 0;
    virtual void InsertLeaf(const std::string& path, const std::string& value) = 0;
    // Takes the next player identifier: 0, 1, 2 ... with no gaps.
    virtual int64_t TakePlayerId() = 0;
    virtual void AddPlayer(int64_t id, const std::string& tokenHash) = 0;
};

class Storage {
public:
    virtual ~Storage() = default;
    virtual std::unique_ptr<StorageSession> Open() = 0;
    // "sqlite" or "postgresql", for the log.
    virtual std::string Kind() const = 0;
};

}  // namespace services
