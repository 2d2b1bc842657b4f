#include "services/Tree.h"

#include <algorithm>
#include <chrono>

#include "services/BadRequest.h"
#include "services/Tokens.h"

namespace services {
namespace {

constexpr size_t kMaxBatch = 512;
constexpr auto kGatherWindow = std::chrono::microseconds(1000);

using Json = nlohmann::json;

// The recursion shares one path buffer, and depth is the number of keys already in it. From the
// root, {"a":{"b":1}} gives one leaf, a and b joined by the separator, with the text 1. Null and
// empty containers give no leaf, so they are absent when read back.
void FlattenInto(const Json& value, std::string& stored, size_t depth, std::vector<Leaf>& out) {
    auto descend = [&](const std::string& key, const Json& child) {
        if (const auto problem = KeyProblem(key); !problem.empty())
            throw BadRequest("bad key in value: " + problem);
        if (depth + 1 > kMaxDepth)
            throw BadRequest("value deeper than " + std::to_string(kMaxDepth) + " keys");
        const size_t mark = stored.size();
        if (depth > 0) stored += kSeparator;
        stored += key;
        if (stored.size() > kMaxPathBytes)
            throw BadRequest("path in value longer than " + std::to_string(kMaxPathBytes) +
                             " bytes");
        FlattenInto(child, stored, depth + 1, out);
        // Takes the key off again, so the next sibling starts from the parent's path.
        stored.resize(mark);
    };
    if (value.is_null()) return;
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) descend(key, child);
    } else if (value.is_array()) {
        // Stored as children "0", "1", ... and read back as an array.
        for (size_t i = 0; i < value.size(); ++i) descend(std::to_string(i), value[i]);
    } else {
        out.push_back({stored, value.dump()});
    }
}

// Nine digits at most keep the sum from overflowing. A leading zero is refused, so an index has
// just the spelling std::to_string gives it: 10 passes, 010 does not.
bool IsIndex(const std::string& key, size_t& index) {
    if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == '0')) return false;
    index = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
        index = index * 10 + static_cast<size_t>(c - '0');
    }
    return true;
}

// Objects whose keys are list indices, more than half of them present, read as arrays, the way
// arrays were written (missing entries become null).
Json WithArrays(Json value) {
    if (!value.is_object()) return value;
    size_t highest = 0, index = 0;
    bool indices = !value.empty();
    for (auto& [key, child] : value.items()) {
        child = WithArrays(std::move(child));
        if (!IsIndex(key, index))
            indices = false;
        else
            highest = std::max(highest, index);
    }
    // More than half of the slots from 0 to highest must be filled. Keys 0 and 2 give 4 against 3
    // and become an array with null at 1; keys 0 and 3 give 4 against 4 and stay an object. This
    // also keeps a lone key 999999999 from growing a huge array.
    if (!indices || value.size() * 2 <= highest + 1) return value;
    Json array = Json::array();
    for (size_t i = 0; i <= highest; ++i) {
        const auto it = value.find(std::to_string(i));
        array.push_back(it == value.end() ? Json() : std::move(*it));
    }
    return array;
}

Json Assemble(const std::string& stored, size_t depth, const std::vector<Leaf>& leaves) {
    if (leaves.empty()) return nullptr;
    if (leaves.front().path == stored) return Json::parse(leaves.front().value);
    Json root = Json::object();
    for (const auto& leaf : leaves) {
        const auto keys = SplitStored(leaf.path);
        Json* node = &root;
        for (size_t i = depth; i < keys.size(); ++i) {
            // A key that operator[] has just created is null, and becomes an object once another
            // key goes below it.
            if (!node->is_object()) *node = Json::object();
            node = &(*node)[keys[i]];
        }
        *node = Json::parse(leaf.value);
    }
    return WithArrays(std::move(root));
}

// The lengths are compared first because std::equal would read past the end of a shorter b. Whole
// keys are compared, so users/5 is no ancestor of users/50.
bool IsAncestorOrSame(const TreePath& a, const TreePath& b) {
    return a.keys.size() <= b.keys.size() &&
           std::equal(a.keys.begin(), a.keys.end(), b.keys.begin());
}

}  // namespace

Tree::Tree(std::unique_ptr<Storage> storage, TreeLimits limits)
    : storage_(std::move(storage)), limits_(limits) {
    // One writer: a shared commit holds every write that waits, and costs one disk sync.
    // (Several PostgreSQL writers were slower in the bench: each commit waited for its own sync
    // with a fraction of the writes.)
    const size_t writers = 1;
    auto first = storage_->Open();  // fails here, early, on a store that cannot be opened
    for (size_t i = 0; i < writers; ++i)
        writerThreads_.emplace_back(
            [this, session = i == 0 ? std::move(first) : nullptr]() mutable {
                WriterLoop(std::move(session));
            });
}

Tree::~Tree() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (auto& t : writerThreads_) t.join();
}

std::unique_ptr<StorageSession> Tree::TakeReader() {
    {
        std::lock_guard lock(readersMutex_);
        if (!readers_.empty()) {
            auto session = std::move(readers_.back());
            readers_.pop_back();
            return session;
        }
    }
    // Opened after the lock is released, so a slow open does not hold up other readers.
    return storage_->Open();
}

void Tree::ReturnReader(std::unique_ptr<StorageSession> session) {
    std::lock_guard lock(readersMutex_);
    readers_.push_back(std::move(session));
}

// Runs `work` on a pooled session; a session that failed is dropped, not pooled, so a broken
// connection is replaced by a fresh one on the next read.
template <class Work>
auto Tree::Read(Work work) {
    auto session = TakeReader();
    auto result = work(*session);
    ReturnReader(std::move(session));
    return result;
}

void Tree::Probe() {
    Read([](StorageSession& s) { return s.FirstPath("", ""); });
}

Json Tree::Get(const TreePath& path) {
    const std::string stored = path.Stored();
    const auto tooLarge = [&] {
        return TooLarge("the subtree at " + (path.IsRoot() ? std::string("/") : path.Text()) +
                        " is larger than " + std::to_string(limits_.maxReadBytes) +
                        " bytes; read it shallow or by child");
    };
    Json value = Read([&](StorageSession& s) {
        auto leaves = s.Subtree(stored, limits_.maxReadBytes);
        if (!leaves) throw tooLarge();
        return Assemble(stored, path.keys.size(), *leaves);
    });
    // The leaves' own bytes were within the bound; the objects around them may not be.
    if (value.is_structured() && value.dump().size() > limits_.maxReadBytes) throw tooLarge();
    return value;
}

Json Tree::Shallow(const TreePath& path) {
    const std::string stored = path.Stored();
    return Read([&](StorageSession& s) {
        s.BeginRead();
        struct EndRead {
            StorageSession& s;
            ~EndRead() {
                try {
                    s.EndRead();
                } catch (...) {
                }
            }
        } end{s};
        if (!path.IsRoot()) {
            // Only the leaf itself lies in [path, path + separator).
            if (s.FirstPath(stored, stored + kSeparator))
                return Json::parse(s.Subtree(stored, SIZE_MAX)->front().value);
        }
        Json keys = Json::object();
        for (const std::string& key : s.ChildKeys(stored)) keys[key] = true;
        return keys.empty() ? Json() : keys;
    });
}

// Put and Patch call this before queueing, so a bad value throws without reaching the writer. Null
// gives no leaves, which turns the write into a removal.
Tree::Replacement Tree::Flatten(const TreePath& path, const Json& value) {
    Replacement r{path.Stored(), {}};
    std::string stored = r.path;
    FlattenInto(value, stored, path.keys.size(), r.leaves);
    return r;
}

void Tree::Put(const TreePath& path, const Json& value) {
    Operation op;
    op.replacements.push_back(Flatten(path, value));
    Submit(op);
}

std::vector<TreePath> Tree::PatchTargets(const TreePath& path, const Json& children) {
    if (!children.is_object()) throw BadRequest("an update must be a JSON object");
    std::vector<TreePath> targets;
    for (const auto& [key, child] : children.items()) {
        const TreePath target = path.Joined(ParsePath(key));
        // ParsePath has checked only the relative part; joined to path it can still exceed the
        // limits.
        if (target.keys.size() > kMaxDepth || target.Text().size() > kMaxPathBytes)
            throw BadRequest("update path too long: " + key);
        if (target.IsRoot()) throw BadRequest("empty path in update");
        targets.push_back(target);
    }
    // Both orders of a pair are compared. Overlaps such as a and a/b are refused because the
    // result would depend on which one is applied last.
    for (size_t i = 0; i < targets.size(); ++i)
        for (size_t j = 0; j < targets.size(); ++j)
            if (i != j && IsAncestorOrSame(targets[i], targets[j]))
                throw BadRequest("overlapping paths in update: " + targets[i].Text());
    return targets;
}

void Tree::Patch(const TreePath& path, const Json& children) {
    const auto targets = PatchTargets(path, children);
    Operation op;
    size_t i = 0;
    // The object is unchanged since PatchTargets walked it, so the same order pairs each child
    // with its target. One Operation holds them all, so they are stored together or not at all.
    for (const auto& [key, child] : children.items())
        op.replacements.push_back(Flatten(targets[i++], child));
    Submit(op);
}

void Tree::Remove(const TreePath& path) {
    Operation op;
    op.replacements.push_back({path.Stored(), {}});
    Submit(op);
}

Tree::Registration Tree::Register(const std::optional<std::string>& name, const std::string& day) {
    Registration r;
    r.token = NewToken();
    Operation op;
    op.registers = true;
    op.tokenHash = TokenHash(r.token);
    op.day = day;
    op.name = name.value_or("");
    // Apply fills in op.id on the writer thread, so it is read only after this returns. A failed
    // registration throws here and leaves no cached token.
    Submit(op);
    r.id = op.id;
    std::unique_lock lock(tokensMutex_);
    tokens_[op.tokenHash] = r.id;
    return r;
}

std::optional<int64_t> Tree::PlayerByToken(const std::string& token) {
    const std::string hash = TokenHash(token);
    {
        std::shared_lock lock(tokensMutex_);
        if (const auto it = tokens_.find(hash); it != tokens_.end()) return it->second;
    }
    const auto id = Read([&](StorageSession& s) { return s.PlayerByToken(hash); });
    if (id) {
        std::unique_lock lock(tokensMutex_);
        tokens_[hash] = *id;
    }
    return id;
}

void Tree::Submit(Operation& op) {
    std::unique_lock lock(queueMutex_);
    if (stopping_) throw std::runtime_error("the tree is shutting down");
    queue_.push_back(&op);
    queued_.notify_one();
    committed_.wait(lock, [&] { return op.done; });
    if (op.overQuota) throw TooLarge(op.error);
    if (!op.error.empty()) throw std::runtime_error(op.error);
}

void Tree::WriterLoop(std::unique_ptr<StorageSession> writer) {
    std::vector<Operation*> batch;
    size_t lastBatch = 0, batchBefore = 0;
    while (true) {
        {
            std::unique_lock lock(queueMutex_);
            queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and everything queued is committed
            // Clients whose writes were in the last commits come back a moment after their
            // answers: waiting that moment for them fills the next commit instead of leaving
            // them to the one after it. A lone writer never waits. The larger of the last two
            // commits, not their sum: clients that came back during the last commit are queued
            // already, and a sum larger than all clients would wait out the window every time.
            const size_t expected = std::min(kMaxBatch, std::max(lastBatch, batchBefore));
            if (lastBatch > 1)
                queued_.wait_for(lock, kGatherWindow,
                                 [&] { return stopping_ || queue_.size() >= expected; });
            while (!queue_.empty() && batch.size() < kMaxBatch) {
                batch.push_back(queue_.front());
                queue_.pop_front();
            }
        }
        batchBefore = lastBatch;
        lastBatch = batch.size();
        CommitBatch(writer, batch);
        {
            std::lock_guard lock(queueMutex_);
            for (Operation* op : batch) op->done = true;
        }
        committed_.notify_all();
        batch.clear();
    }
}

void Tree::Apply(StorageSession& s, Operation& op) {
    if (op.registers) {
        op.id = s.TakePlayerId();
        s.AddPlayer(op.id, op.tokenHash);
        const TreePath user = TreePath{{"users", std::to_string(op.id)}};
        const Json name = op.name.empty() ? Json(std::to_string(op.id)) : Json(op.name);
        op.replacements = {Flatten(user.Child("name"), name),
                           Flatten(user.Child("registration"), op.day)};
    }
    for (const auto& r : op.replacements) {
        s.Clear(r.path, !r.leaves.empty());
        for (const auto& leaf : r.leaves) s.InsertLeaf(leaf.path, leaf.value);
    }
}

// Each player the operations wrote leaves for is counted after them, in their transaction: a
// removal never passes a quota, and what other writers did is in the count. Counted once for a
// shared commit; should one player be over, each operation is tried alone and counted alone.
void Tree::CheckQuota(StorageSession& s, const std::vector<Operation*>& ops) {
    const std::string users = std::string("users") + kSeparator;
    std::vector<std::string> players;
    for (const Operation* op : ops)
        for (const auto& r : op->replacements)
            for (const auto& leaf : r.leaves) {
                if (leaf.path.compare(0, users.size(), users) != 0) continue;
                const size_t end = leaf.path.find(kSeparator, users.size());
                if (end == std::string::npos) continue;  // a plain value at users/<id>
                std::string player = leaf.path.substr(0, end);
                if (std::find(players.begin(), players.end(), player) == players.end())
                    players.push_back(std::move(player));
            }
    for (const auto& player : players) {
        const auto leaves = s.Subtree(player, limits_.quotaBytes);
        const std::string who = "player " + player.substr(users.size());
        if (!leaves)
            throw TooLarge(who + "'s data would pass its quota of " +
                           std::to_string(limits_.quotaBytes) + " bytes");
        if (leaves->size() > limits_.quotaLeaves)
            throw TooLarge(who + "'s data would pass its quota of " +
                           std::to_string(limits_.quotaLeaves) + " values");
    }
}

// Runs the operations in one transaction; false, with the error in every operation, when any
// of them or the commit fails (then none of them took effect).
bool Tree::Transaction(std::unique_ptr<StorageSession>& writer,
                       const std::vector<Operation*>& ops) {
    std::vector<std::string> paths;
    for (const Operation* op : ops)
        for (const auto& r : op->replacements) paths.push_back(r.path);
    try {
        // A session left idle may have lost its connection since its last commit (a restarted
        // database): it gets one new try before the operations are failed.
        if (writer) {
            try {
                writer->Begin();
            } catch (const std::exception&) {
                writer.reset();
            }
        }
        if (!writer) {
            writer = storage_->Open();
            writer->Begin();
        }
        writer->LockForWrite(paths);
        for (Operation* op : ops) Apply(*writer, *op);
        CheckQuota(*writer, ops);
        writer->Commit();
        return true;
    } catch (const TooLarge& e) {
        // Only this operation's own fault when it runs alone; in a batch each is tried again.
        for (Operation* op : ops) {
            op->error = e.what();
            op->overQuota = ops.size() == 1;
        }
        try {
            writer->Rollback();
        } catch (...) {
            writer.reset();
        }
        return false;
    } catch (const std::exception& e) {
        for (Operation* op : ops) op->error = e.what();
        // The next transaction opens a new session: a broken PostgreSQL connection does not
        // always fail its rollback, and would fail every write after it for good.
        try {
            if (writer) writer->Rollback();
        } catch (...) {
        }
        writer.reset();
        return false;
    }
}

void Tree::CommitBatch(std::unique_ptr<StorageSession>& writer, std::vector<Operation*>& batch) {
    // The whole batch shares one commit. Should it fail, each operation is tried alone, so one
    // that cannot be stored does not fail the others.
    if (Transaction(writer, batch) || batch.size() == 1) return;
    for (Operation* op : batch) {
        op->error.clear();
        Transaction(writer, {op});
    }
}

}  // namespace services
