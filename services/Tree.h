#pragma once
// The tree database: JSON subtrees at slash paths over a Storage. Reads go to a pool of sessions;
// writes go to a writer thread that commits whatever has queued up in one
// transaction (group commit), so many clients share each disk sync. A write call returns once its
// commit is durable.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "services/Storage.h"
#include "services/TreePath.h"

namespace services {

struct TreeLimits {
    // A read answers at most this much JSON; past it 413, and the caller reads shallow or by
    // child.
    size_t maxReadBytes = 1024 * 1024;
    // What one player's subtree (users/<id>) may hold, in leaves and in bytes (LeafCost's);
    // a write past either is refused with 413.
    size_t quotaLeaves = 20000;
    size_t quotaBytes = 1024 * 1024;
};

class Tree {
public:
    explicit Tree(std::unique_ptr<Storage> storage, TreeLimits limits = {});
    ~Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    // The subtree at `path`, null when absent. Throws TooLarge past the read bound.
    nlohmann::json Get(const TreePath& path);
    // The child keys at `path` as {"key": true}; a plain value as itself; null when absent.
    nlohmann::json Shallow(const TreePath& path);

    // Replaces the subtree (null removes it). Throws BadRequest for a value that cannot be
    // stored, TooLarge past the player's quota.
    void Put(const TreePath& path, const nlohmann::json& value);
    // Replaces each named child of `path`; a name may itself be a relative path ("a/b").
    void Patch(const TreePath& path, const nlohmann::json& children);
    void Remove(const TreePath& path);

    struct Registration {
        int64_t id = 0;
        std::string token;  // shown once; only its hash is stored
    };
    // Takes the next identifier and writes users/<id>/name and users/<id>/registration with it.
    Registration Register(const std::optional<std::string>& name, const std::string& day);
    std::optional<int64_t> PlayerByToken(const std::string& token);
    // Runs a real query on the store (a session from the pool, or a new one); throws when the
    // store does not answer.
    void Probe();

    // The paths that a Patch of `children` at `path` writes, checked; for authorisation.
    static std::vector<TreePath> PatchTargets(const TreePath& path, const nlohmann::json& children);
    std::string Kind() const { return storage_->Kind(); }
    // For other tables kept in the same store; lives as long as the tree.
    Storage& storage() { return *storage_; }

private:
    struct Replacement {
        std::string path;  // stored
        std::vector<Leaf> leaves;
    };
    struct Operation {
        std::vector<Replacement> replacements;
        bool registers = false;
        std::string name, day, tokenHash;
        int64_t id = -1;
        std::string error;
        bool overQuota = false;  // `error` is the quota's refusal
        bool done = false;
    };

    static Replacement Flatten(const TreePath& path, const nlohmann::json& value);
    void Submit(Operation& op);
    // Each writer thread commits batches on its own session (made anew after a failure).
    void WriterLoop(std::unique_ptr<StorageSession> writer);
    void CommitBatch(std::unique_ptr<StorageSession>& writer, std::vector<Operation*>& batch);
    bool Transaction(std::unique_ptr<StorageSession>& writer, const std::vector<Operation*>& ops);
    void Apply(StorageSession& session, Operation& op);

    std::unique_ptr<StorageSession> TakeReader();
    void ReturnReader(std::unique_ptr<StorageSession> session);
    template <class Work>
    auto Read(Work work);

    void CheckQuota(StorageSession& session, const std::vector<Operation*>& ops);

    std::unique_ptr<Storage> storage_;
    TreeLimits limits_;

    std::mutex readersMutex_;
    std::vector<std::unique_ptr<StorageSession>> readers_;

    std::mutex queueMutex_;
    std::condition_variable queued_, committed_;
    std::deque<Operation*> queue_;
    bool stopping_ = false;
    std::vector<std::thread> writerThreads_;

    std::shared_mutex tokensMutex_;
    std::unordered_map<std::string, int64_t> tokens_;  // token hash -> player, never changes
};

}  // namespace services
